#pragma once

#include "shell/PlaceholderViewController.h"

// The review of a learning unit's words, phrases and verbs. For now the placeholder screen under
// "UNIT_REVIEW", closed by its close button. Main thread only.
class LearningUnitReviewViewController : public PlaceholderViewController
{
    Q_OBJECT
public:
    LearningUnitReviewViewController();

    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }
    // The learning-unit type code (0 lesson, 4 vocabulary, 5 conversation, ...).
    int learningUnitType() const { return learningUnitType_; }
    void setLearningUnitType(int type) { learningUnitType_ = type; }
    int learningUnitId() const { return learningUnitId_; }
    void setLearningUnitId(int unitId) { learningUnitId_ = unitId; }

private:
    int categoryId_ = 0;
    int learningUnitType_ = 0;
    int learningUnitId_ = 0;
};
