/*
 * Builds one shared description of the completion record, keyed by vocabulary_id, with a factory
 * that makes empty records.
 */
#include "vocabulary/records/VocabularyCompleted.h"

const RecordClass &VocabularyCompleted::staticClass()
{
    static const RecordClass cls(QStringLiteral("VocabularyCompleted"), completionFields(QStringLiteral("vocabulary_id")), QString(),
                                 QString(), getDoviriFields(), [] { return std::make_unique<VocabularyCompleted>(); });
    return cls;
}
