/*
 * Ties the shared completion fields to the lesson table, whose unit id lives in the column
 * "lesson_id".
 */
#include "progress/LessonCompleted.h"

const RecordClass &LessonCompleted::staticClass()
{
    static const RecordClass cls(QStringLiteral("LessonCompleted"), completionFields(QStringLiteral("lesson_id")), QString(),
                                 QStringLiteral("lesson_complete"), getDoviriFields(), [] { return std::make_unique<LessonCompleted>(); });
    return cls;
}
