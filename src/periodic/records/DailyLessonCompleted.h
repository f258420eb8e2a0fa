#pragma once

#include "periodic/records/PeriodicLessonCompleted.h"
#include "store/Model.h"

// A finished daily lesson, a row of "daily_lessons_completed".
class DailyLessonCompleted : public Model<DailyLessonCompleted, PeriodicLessonCompleted>
{
public:
    static const RecordClass &staticClass();
};
