#pragma once

#include "conversations/records/ConversationItemRecorded.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "progress/LessonCompleted.h"
#include "server/Progress.h"
#include "vocabulary/records/VocabularyCompleted.h"

#include <variant>

// The completion records of a whole language in a profile's "progress": lessons, vocabularies,
// daily and weekly lessons, and the recorded conversation lines. The four record lists are written
// with each record in its server form; "conversation_items_recorded" holds the plain objects
// {"target_language_id", "dialogue_id", "items": sentence ids} the server uses, or the recorded
// lines a merge made of them.
class CompletedProgress : public Progress
{
public:
    using ConversationItemsEntry = std::variant<QJsonObject, ConversationItemRecorded>;

    static const RecordClass &staticClass();
    const RecordClass &recordClass() const override { return staticClass(); }
    std::unique_ptr<BaseModel> clone() const override { return std::make_unique<CompletedProgress>(*this); }

    // Every completion of the language, whatever the flag, and its recorded lines grouped per
    // conversation.
    void loadAllProgressFromFreshStart(bool freshStart, int language) override;
    // Saves every record of the five lists, each into its stored twin (the row of the same
    // language and unit) when there is one; plain conversation objects are skipped. True only when
    // every save succeeded (a failed one does not stop the rest).
    bool saveObject() override;

    const QList<LessonCompleted> &lessonsCompleted() const { return lessonsCompleted_; }
    void setLessonsCompleted(QList<LessonCompleted> records) { lessonsCompleted_ = std::move(records); }
    const QList<VocabularyCompleted> &vocabulariesCompleted() const { return vocabulariesCompleted_; }
    void setVocabulariesCompleted(QList<VocabularyCompleted> records) { vocabulariesCompleted_ = std::move(records); }
    const QList<DailyLessonCompleted> &dailyLessonsCompleted() const { return dailyLessonsCompleted_; }
    void setDailyLessonsCompleted(QList<DailyLessonCompleted> records) { dailyLessonsCompleted_ = std::move(records); }
    const QList<WeeklyLessonCompleted> &weeklyLessonsCompleted() const { return weeklyLessonsCompleted_; }
    void setWeeklyLessonsCompleted(QList<WeeklyLessonCompleted> records) { weeklyLessonsCompleted_ = std::move(records); }
    const QList<ConversationItemsEntry> &conversationItemsRecorded() const { return conversationItemsRecorded_; }
    void setConversationItemsRecorded(QList<ConversationItemsEntry> entries) { conversationItemsRecorded_ = std::move(entries); }

protected:
    void readProgressJSON(const QJsonObject &object) override;

private:
    QVariantList conversationItemsJSON() const;
    void setConversationItemsJSON(const QVariant &value);

    QList<LessonCompleted> lessonsCompleted_;
    QList<VocabularyCompleted> vocabulariesCompleted_;
    QList<DailyLessonCompleted> dailyLessonsCompleted_;
    QList<WeeklyLessonCompleted> weeklyLessonsCompleted_;
    QList<ConversationItemsEntry> conversationItemsRecorded_;
};
