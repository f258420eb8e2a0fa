/*
 * Describes daily lesson records to the store, built once on first use; fields and server keys
 * come from the shared base, only names and factory differ.
 */
#include "periodic/records/DailyLessonCompleted.h"

#include "store/RecordTables.h"

const RecordClass &DailyLessonCompleted::staticClass()
{
    static const RecordClass cls(QStringLiteral("DailyLessonCompleted"), periodicFields(),
                                 RecordTables::createStatement(QStringLiteral("DailyLessonCompleted")),
                                 QStringLiteral("daily_lessons_completed"), getDoviriFields(),
                                 [] { return std::make_unique<DailyLessonCompleted>(); });
    return cls;
}
