#pragma once

#include "progress/MainLearningUnitCompleted.h"
#include "store/Model.h"

// The learner's progress in one vocabulary (one per category, its id the category's) in one
// target language: a row of "vocabulary_completed", which the data migrations create. The quiz
// writes the rows through the completion store; this record is their form for the server.
class VocabularyCompleted : public Model<VocabularyCompleted, MainLearningUnitCompleted>
{
public:
    static const RecordClass &staticClass();

protected:
    // The migrations made its last_updated NOT NULL.
    bool isLastUpdatedRequired() const override { return true; }
};
