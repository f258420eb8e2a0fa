#pragma once

#include "periodic/records/PeriodicLessonCompleted.h"
#include "store/Model.h"

// A finished weekly lesson, a row of "weekly_lessons_completed".
class WeeklyLessonCompleted : public Model<WeeklyLessonCompleted, PeriodicLessonCompleted>
{
public:
    static const RecordClass &staticClass();
};
