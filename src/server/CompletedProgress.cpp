/*
 * Carries a language's completions between the local store and the "progress" JSON of a profile.
 * On the way out, loadAllProgressFromFreshStart() fills the lists from stored rows and
 * staticClass() describes how they are written. On the way in, readProgressJSON() fills the same
 * lists from a reply and saveObject() then merges the records into the stored rows. Conversation
 * entries are either plain JSON objects or records, and only the records are saved.
 */
#include "server/CompletedProgress.h"

#include "store/BaseJSONAdapter.h"

namespace {

// Saves a record as merged into its stored twin (the row of the same language and unit), so a
// record read from a reply neither adds a second row for its unit nor, carrying the server's id,
// writes over another row; the record then holds what was stored.
template <class D>
bool saveIntoTwin(D &record)
{
    // The merge works on a separate object, so a failed save leaves the caller's record as it was.
    D merged = D::getObjectMergedWithObject(&record);
    if (!merged.saveObject())
        return false;
    record = merged;
    return true;
}

template <class D>
bool saveIntoTwins(QList<D> &records)
{
    bool saved = true;
    // The save stands to the left of &&, so it runs for each record even after one has failed; the
    // other order would stop at the first failure.
    for (D &record : records)
        saved = saveIntoTwin(record) && saved;
    return saved;
}

} // namespace

const RecordClass &CompletedProgress::staticClass()
{
    using C = CompletedProgress;
    // This field is put together by hand because its entries are variants; its getter and setter
    // go through the two conversation JSON methods below.
    FieldSpec conversations;
    conversations.name = QStringLiteral("conversationItemsRecorded");
    conversations.key = QStringLiteral("conversation_items_recorded");
    conversations.type = FieldType::Json;
    conversations.get = [](const BaseModel &model) -> QVariant { return static_cast<const C &>(model).conversationItemsJSON(); };
    conversations.set = [](BaseModel &model, const QVariant &value) { static_cast<C &>(model).setConversationItemsJSON(value); };
    static const RecordClass cls(
        QStringLiteral("CompletedProgress"),
        {fields::recordList(QStringLiteral("lessonsCompleted"), QStringLiteral("lessons_completed"), &C::lessonsCompleted_),
         fields::recordList(QStringLiteral("vocabulariesCompleted"), QStringLiteral("vocabularies_completed"), &C::vocabulariesCompleted_),
         fields::recordList(QStringLiteral("dailyLessonsCompleted"), QStringLiteral("daily_lessons_completed"), &C::dailyLessonsCompleted_),
         fields::recordList(QStringLiteral("weeklyLessonsCompleted"), QStringLiteral("weekly_lessons_completed"),
                            &C::weeklyLessonsCompleted_),
         conversations},
        QString(), QString(),
        {QStringLiteral("lessonsCompleted"), QStringLiteral("vocabulariesCompleted"), QStringLiteral("dailyLessonsCompleted"),
         QStringLiteral("weeklyLessonsCompleted"), QStringLiteral("conversationItemsRecorded")},
        [] { return std::make_unique<CompletedProgress>(); });
    return cls;
}

void CompletedProgress::loadAllProgressFromFreshStart(bool freshStart, int language)
{
    Q_UNUSED(freshStart); // the completions of a language are sent whole
    // A look-up without a result becomes an empty list, so no records of a language loaded earlier
    // remain.
    lessonsCompleted_ = LessonCompleted::getAllObjectsByLanguage(language).value_or(QList<LessonCompleted>());
    vocabulariesCompleted_ = VocabularyCompleted::getAllObjectsByLanguage(language).value_or(QList<VocabularyCompleted>());
    dailyLessonsCompleted_ = DailyLessonCompleted::getAllObjectsByLanguage(language).value_or(QList<DailyLessonCompleted>());
    weeklyLessonsCompleted_ = WeeklyLessonCompleted::getAllObjectsByLanguage(language).value_or(QList<WeeklyLessonCompleted>());
    conversationItemsRecorded_.clear();
    // The groups arrive as plain objects, so saveObject() passes over the entries loaded here.
    for (const QJsonObject &group : ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(language))
        conversationItemsRecorded_ << group;
}

bool CompletedProgress::saveObject()
{
    bool saved = saveIntoTwins(lessonsCompleted_);
    saved = saveIntoTwins(vocabulariesCompleted_) && saved;
    saved = saveIntoTwins(dailyLessonsCompleted_) && saved;
    saved = saveIntoTwins(weeklyLessonsCompleted_) && saved;
    // The entry is taken by reference so that the merged record lands back in the list. A plain
    // object makes get_if return null and leaves the result unchanged.
    for (ConversationItemsEntry &entry : conversationItemsRecorded_) {
        if (auto *record = std::get_if<ConversationItemRecorded>(&entry))
            saved = saveIntoTwin(*record) && saved;
    }
    return saved;
}

void CompletedProgress::readProgressJSON(const QJsonObject &object)
{
    lessonsCompleted_ = recordsFromJSON<LessonCompleted>(object, QStringLiteral("lessons_completed"));
    vocabulariesCompleted_ = recordsFromJSON<VocabularyCompleted>(object, QStringLiteral("vocabularies_completed"));
    dailyLessonsCompleted_ = recordsFromJSON<DailyLessonCompleted>(object, QStringLiteral("daily_lessons_completed"));
    weeklyLessonsCompleted_ = recordsFromJSON<WeeklyLessonCompleted>(object, QStringLiteral("weekly_lessons_completed"));
    // The loop below appends, so the old entries have to go first.
    conversationItemsRecorded_.clear();
    const QString key = QStringLiteral("conversation_items_recorded");
    const QJsonArray list = listFromJSON(object, key);
    // The index is kept for the log: with an object, a number and another object, entries 0 and 2
    // are taken and 1 is reported as skipped.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).isObject())
            conversationItemsRecorded_ << list.at(i).toObject();
        else
            logSkipped(key, i, QStringLiteral("not an object"));
    }
}

QVariantList CompletedProgress::conversationItemsJSON() const
{
    QVariantList list;
    for (const ConversationItemsEntry &entry : conversationItemsRecorded_) {
        // Plain objects are written as they are. A record is converted first, and is left out of
        // the list when the adapter returns no JSON for it.
        if (const auto *object = std::get_if<QJsonObject>(&entry))
            list << object->toVariantMap();
        else if (const auto json = BaseJSONAdapter::DoviriJSONDictionaryFromModel(std::get<ConversationItemRecorded>(entry)))
            list << json->toVariantMap();
    }
    return list;
}

void CompletedProgress::setConversationItemsJSON(const QVariant &value)
{
    // Whatever was held is dropped, even if the value turns out not to be a list. Items come back
    // as plain objects, also those that were records when written; anything but a map is skipped.
    conversationItemsRecorded_.clear();
    for (const QVariant &item : value.toList())
        if (item.typeId() == QMetaType::QVariantMap)
            conversationItemsRecorded_ << QJsonObject::fromVariantMap(item.toMap());
}
