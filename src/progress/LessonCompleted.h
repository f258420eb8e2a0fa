#pragma once

#include "progress/MainLearningUnitCompleted.h"
#include "store/Model.h"

// The completion record of a lesson, a row of "lesson_complete" (which ships with the user
// database): the form in which the completion store's rows travel to and from the server.
class LessonCompleted : public Model<LessonCompleted, MainLearningUnitCompleted>
{
public:
    static const RecordClass &staticClass();
};
