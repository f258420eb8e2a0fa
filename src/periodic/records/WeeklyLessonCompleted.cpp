/*
 * Describes weekly lesson records to the store, built once on first use; fields and server keys
 * come from the shared base, while table and factory are its own.
 */
#include "periodic/records/WeeklyLessonCompleted.h"

#include "store/RecordTables.h"

const RecordClass &WeeklyLessonCompleted::staticClass()
{
    static const RecordClass cls(QStringLiteral("WeeklyLessonCompleted"), periodicFields(),
                                 RecordTables::createStatement(QStringLiteral("WeeklyLessonCompleted")),
                                 QStringLiteral("weekly_lessons_completed"), getDoviriFields(),
                                 [] { return std::make_unique<WeeklyLessonCompleted>(); });
    return cls;
}
