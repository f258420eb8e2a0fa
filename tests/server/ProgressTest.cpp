// A profile's "progress": read from the server's JSON, written in the records' server form,
// filled from the user database and saved back.

#include "store/StoreTestSupport.h"

#include "server/CompletedProgress.h"
#include "server/LogProgress.h"
#include "store/BaseJSONAdapter.h"

#include <QJsonDocument>

using storetest::MigratedStoreTest;

namespace {

// The value is wrapped in an object because some cases are a bare null, number or text, and a
// QJsonDocument holds an object or array at its top.
QJsonValue progressOf(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("{\"progress\": ") + json + "}");
    // JSON that is mistyped in a case would otherwise arrive as an undefined value, and the case
    // could then pass or fail for the wrong reason.
    EXPECT_TRUE(document.isObject()) << json;
    return document.object().value(QStringLiteral("progress"));
}

// None stands for a null pointer, the other two for the container class that the reader must have
// chosen.
enum class Kind { None, Log, Completed };

// Which counts matter depends on the kind: logs for Log, the five after it for Completed, none of
// them for None. The others are left at 0 and are not compared.
struct ReadCase
{
    const char *name;
    const char *json;
    Kind kind;
    int logs;
    int lessons;
    int vocabularies;
    int daily;
    int weekly;
    int conversations;
};

class ProgressReading : public ::testing::TestWithParam<ReadCase> {};

// The choice hangs on the key "learning_unit_logs" being there, not on its value: null or an
// object under it still gives a LogProgress, with no logs. Without the key any value but null
// gives a CompletedProgress, even a number or a text.
TEST_P(ProgressReading, PicksTheContainerAndKeepsWhatMaps)
{
    const ReadCase &row = GetParam();
    const std::unique_ptr<Progress> progress = Progress::progressFromJSON(progressOf(row.json));
    switch (row.kind) {
    case Kind::None:
        EXPECT_EQ(progress, nullptr);
        return;
    case Kind::Log: {
        // A dynamic_cast of a null pointer is null too, so the assertion below catches both a
        // missing container and one of the other class, before it is dereferenced.
        const auto *logs = dynamic_cast<const LogProgress *>(progress.get());
        ASSERT_NE(logs, nullptr);
        EXPECT_EQ(logs->learningUnitLogs().size(), row.logs);
        return;
    }
    case Kind::Completed: {
        const auto *completed = dynamic_cast<const CompletedProgress *>(progress.get());
        ASSERT_NE(completed, nullptr);
        EXPECT_EQ(completed->lessonsCompleted().size(), row.lessons);
        EXPECT_EQ(completed->vocabulariesCompleted().size(), row.vocabularies);
        EXPECT_EQ(completed->dailyLessonsCompleted().size(), row.daily);
        EXPECT_EQ(completed->weeklyLessonsCompleted().size(), row.weekly);
        EXPECT_EQ(completed->conversationItemsRecorded().size(), row.conversations);
        return;
    }
    }
}

// Elements are dropped singly and the rest keep their order. Of the six lessons with 5, a null id,
// 1e12 and [] among them, two remain. Of the five logs, [], null stars and a score of 5e9 go, and
// two remain. A key that is missing does no harm, as {"unit_id": "2"} shows, but a null one costs
// the element, unlike in a profile. A text such as "x1" for a count does not: that week is kept.
INSTANTIATE_TEST_SUITE_P(Replies, ProgressReading, ::testing::Values(
    ReadCase{"logs_beside_completion_lists",
             R"({"learning_unit_logs": [{"unit_id": "1", "finished": 1}, {"unit_id": "2"}],
                 "lessons_completed": [{"lesson_id": 1}], "daily_lessons_completed": [{"date": "2017-1-9"}]})",
             Kind::Log, 2, 0, 0, 0, 0, 0},
    ReadCase{"null_logs_beside_completion_lists", R"({"learning_unit_logs": null, "lessons_completed": [{"lesson_id": 1}]})",
             Kind::Log, 0, 0, 0, 0, 0, 0},
    ReadCase{"completion_lists_only",
             R"({"lessons_completed": [{"lesson_id": 1}, {"lesson_id": 2}], "vocabularies_completed": [{"vocabulary_id": 1}],
                 "daily_lessons_completed": [{"date": "2017-1-9"}], "weekly_lessons_completed": [{"date": "2017-02"}],
                 "conversation_items_recorded": [{"target_language_id": 2, "dialogue_id": 1, "items": [1, 2]}]})",
             Kind::Completed, 0, 2, 1, 1, 1, 1},
    ReadCase{"empty_object", "{}", Kind::Completed, 0, 0, 0, 0, 0, 0},
    ReadCase{"null", "null", Kind::None, 0, 0, 0, 0, 0, 0},
    ReadCase{"number", "5", Kind::Completed, 0, 0, 0, 0, 0, 0},
    ReadCase{"text", R"("learning_unit_logs")", Kind::Completed, 0, 0, 0, 0, 0, 0},
    ReadCase{"list", R"([{"learning_unit_logs": []}])", Kind::Completed, 0, 0, 0, 0, 0, 0},
    ReadCase{"lists_of_the_wrong_type",
             R"({"lessons_completed": {"lesson_id": 1}, "vocabularies_completed": "1", "daily_lessons_completed": 3,
                 "weekly_lessons_completed": true, "conversation_items_recorded": {"dialogue_id": 1}})",
             Kind::Completed, 0, 0, 0, 0, 0, 0},
    ReadCase{"logs_not_a_list", R"({"learning_unit_logs": {"unit_id": "1"}})", Kind::Log, 0, 0, 0, 0, 0, 0},
    ReadCase{"elements_that_do_not_map_are_skipped",
             R"({"lessons_completed": [{"lesson_id": 1}, 5, {"lesson_id": null}, {"lesson_id": 1e12}, [], {"lesson_id": 2}],
                 "weekly_lessons_completed": [{"date": "2017-02", "finished_count": "x1"}, "2017-03"],
                 "conversation_items_recorded": [{"dialogue_id": 1, "items": [1]}, "x", 3]})",
             Kind::Completed, 0, 2, 0, 0, 1, 1},
    ReadCase{"logs_that_do_not_map_are_skipped",
             R"({"learning_unit_logs": [{"unit_id": "a"}, [], {"stars": null}, {"score": 5e9}, {"unit_id": "b"}]})",
             Kind::Log, 2, 0, 0, 0, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// Every key gets a value of its own where it can, so that two swapped mappings would show. The
// same getter, unitId(), is fed by "lesson_id" in one record and by "vocabulary_id" in the other.
TEST(ProgressJSON, RecordsAreReadThroughTheirKeysAndConversationObjectsStayAsTheyAre)
{
    const std::unique_ptr<Progress> progress = Progress::progressFromJSON(progressOf(R"({
        "lessons_completed": [{"target_language_id": 2, "lesson_id": 7, "started_count": 3, "finished_count": 2,
                               "stars_beginner": 1, "stars_intermediate": 2, "stars_advanced": 3}],
        "vocabularies_completed": [{"target_language_id": 2, "vocabulary_id": 4, "finished_count": 1}],
        "daily_lessons_completed": [{"target_language_id": 2, "date": "2017-1-9", "finished_count": 2}],
        "weekly_lessons_completed": [{"target_language_id": 2, "date": "2016-52", "finished_count": 1}],
        "conversation_items_recorded": [{"target_language_id": 2, "dialogue_id": 1, "items": [1, 4], "extra": "kept"}]})"));
    const auto *completed = dynamic_cast<const CompletedProgress *>(progress.get());
    ASSERT_NE(completed, nullptr);
    const LessonCompleted &lesson = completed->lessonsCompleted().at(0);
    EXPECT_EQ(lesson.targetLanguage(), 2);
    EXPECT_EQ(lesson.unitId(), 7);
    EXPECT_EQ(lesson.startedCount(), 3);
    EXPECT_EQ(lesson.finishedCount(), 2);
    EXPECT_EQ(lesson.starsBeginner(), 1);
    EXPECT_EQ(lesson.starsIntermediate(), 2);
    EXPECT_EQ(lesson.starsAdvanced(), 3);
    EXPECT_EQ(completed->vocabulariesCompleted().at(0).unitId(), 4);
    // Dates here are kept as the text the server sent. "2017-1-9" is not padded to two digits, and
    // "2016-52" could not be held as a calendar day.
    EXPECT_EQ(completed->dailyLessonsCompleted().at(0).date(), "2017-1-9");
    EXPECT_EQ(completed->dailyLessonsCompleted().at(0).finishedCount(), 2);
    EXPECT_EQ(completed->weeklyLessonsCompleted().at(0).date(), "2016-52");
    // An entry of this list is either a plain JSON object or a record. get_if gives null for the
    // wrong alternative, so the test can fail cleanly where std::get would throw.
    const auto *conversation = std::get_if<QJsonObject>(&completed->conversationItemsRecorded().at(0));
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->value("items"), QJsonValue(QJsonArray{1, 4}));
    // A key that no record knows survives, because the object is stored whole and not mapped.
    EXPECT_EQ(conversation->value("extra"), QJsonValue("kept"));
}

// The capture has to exist before the read, since the messages are written during it. The
// container returned is dropped at once.
TEST(ProgressJSON, SkippedElementsAreLogged)
{
    LogCapture capture;
    Progress::progressFromJSON(progressOf(R"({"lessons_completed": [{"lesson_id": 1}, {"lesson_id": null}], "vocabularies_completed": 4})"));
    // The index counts from zero in the list as the server sent it: the second lesson, with the
    // null id, is [1].
    EXPECT_TRUE(capture.contains("lessons_completed[1] skipped")) << qPrintable(capture.lines().join('\n'));
    EXPECT_TRUE(capture.contains("\"vocabularies_completed\" is not a list")) << qPrintable(capture.lines().join('\n'));
}

// A container writes its records through the same adapter that writes a single record, so both
// forms have to stay equal.
TEST(ProgressJSON, WrittenWithEachRecordInItsServerForm)
{
    LearningUnitLog log;
    // Id, language and finished flag are given values on purpose: their absence from the JSON
    // below then cannot come from their being unset.
    log.setObjectId(3);
    log.setTargetLanguage(2);
    log.setUnitId(QStringLiteral("7"));
    log.setFinished(true);
    LogProgress logs;
    logs.setLearningUnitLogs({log});
    const QJsonObject logJSON = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(logs);
    // Comparing the whole key list also rules out extra keys, such as empty completion lists.
    EXPECT_EQ(logJSON.keys(), QStringList({"learning_unit_logs"}));
    const QJsonObject written = logJSON.value("learning_unit_logs").toArray().at(0).toObject();
    EXPECT_EQ(written, *BaseJSONAdapter::DoviriJSONDictionaryFromModel(log));
    EXPECT_FALSE(written.contains("target_language_id") || written.contains("finished") || written.contains("id"));

    LessonCompleted lesson;
    lesson.setTargetLanguage(2);
    lesson.setUnitId(7);
    lesson.setFinishedCount(1);
    DailyLessonCompleted day;
    day.setTargetLanguage(2);
    day.setDate(QStringLiteral("2017-1-9"));
    day.setFinishedCount(1);
    // This is already in the form the server expects, so it must come out again unchanged.
    const QJsonObject conversation{{"target_language_id", 2}, {"dialogue_id", 1}, {"items", QJsonArray{1, 4}}};
    CompletedProgress completed;
    completed.setLessonsCompleted({lesson});
    completed.setDailyLessonsCompleted({day});
    completed.setConversationItemsRecorded({conversation});
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(completed);
    // Lists without records are written as empty arrays and not left out. The day carries no
    // language although one was set. The order in which the keys are listed here does not matter
    // to the comparison.
    EXPECT_EQ(json, QJsonObject({{"lessons_completed", QJsonArray{*BaseJSONAdapter::DoviriJSONDictionaryFromModel(lesson)}},
                                 {"vocabularies_completed", QJsonArray()},
                                 {"daily_lessons_completed", QJsonArray{QJsonObject{{"date", "2017-1-9"}, {"finished_count", 1}}}},
                                 {"weekly_lessons_completed", QJsonArray()},
                                 {"conversation_items_recorded", QJsonArray{conversation}}}));
}

// ---- Filling from the user database and saving ----

class StoredProgress : public MigratedStoreTest
{
protected:
    // Uses EXPECT because a fatal assertion needs a function that returns void. The log comes back
    // after its save, so it can be deleted or changed as a stored one.
    static LearningUnitLog storedLog(int language, const char *unit, bool finished)
    {
        LearningUnitLog log;
        log.setTargetLanguage(language);
        log.setUnitId(QString::fromLatin1(unit));
        log.setFinished(finished);
        EXPECT_TRUE(log.saveObject());
        return log;
    }
    // A failed assertion leaves this helper but not the test that called it, so later checks may
    // fail as well; the first message is the one to read.
    static void run(const char *sql) { ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QString::fromLatin1(sql))); }
    // A table name cannot be bound as a parameter, so it is pasted into the statement. Pass it
    // nothing but literal names. The number is that of the rows returned.
    static int count(const char *table) { return user(QStringLiteral("SELECT id FROM %1").arg(QLatin1String(table))).size(); }
    // Keeps the order of the logs, so that the comparisons check order as well as content.
    static QStringList unitIds(const LogProgress &progress)
    {
        QStringList ids;
        for (const LearningUnitLog &log : progress.learningUnitLogs())
            ids << log.unitId();
        return ids;
    }
};

// The log of language 4 is finished, so that nothing but its language can keep it out in either
// mode.
TEST_F(StoredProgress, LogsOfTheLanguageAllFromAFreshStartOtherwiseOnlyTheFinished)
{
    storedLog(2, "running", false);
    storedLog(2, "finished", true);
    storedLog(4, "other-language", true);
    LogProgress fresh;
    fresh.loadAllProgressFromFreshStart(true, 2);
    EXPECT_EQ(unitIds(fresh), QStringList({"running", "finished"}));
    LogProgress later;
    later.loadAllProgressFromFreshStart(false, 2);
    EXPECT_EQ(unitIds(later), QStringList({"finished"}));
}

// The rows the logs were read from come with them, one per log in its order, copied in the same
// pass; a row that does not map leaves neither logs nor rows: nothing of the language is sent then,
// so nothing of it may be deleted after the reply.
TEST_F(StoredProgress, TheLoadedLogsComeWithTheirRowsOrNeither)
{
    storedLog(2, "running", false);
    storedLog(2, "finished", true);
    storedLog(4, "other-language", true);
    // Both modes are checked because they select different rows: two logs on a fresh start, one
    // otherwise. The copied rows have to follow the same selection.
    for (const bool freshStart : {true, false}) {
        SCOPED_TRACE(freshStart ? "fresh start" : "not fresh");
        LogProgress logs;
        logs.loadAllProgressFromFreshStart(freshStart, 2);
        const sqlite::RowSnapshot &rows = logs.storedRows();
        // Fatal, because the loop below uses one index for both lists and would run past the end
        // of the shorter one.
        ASSERT_EQ(rows.size(), logs.learningUnitLogs().size());
        // The column is looked up by name, so the test does not depend on the order of the
        // columns. indexOf gives -1 for a missing one, which the next assertion stops.
        const int id = int(rows.columns().indexOf(QStringLiteral("id")));
        ASSERT_GE(id, 0);
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows.integer(i, id), logs.learningUnitLogs().at(i).objectId());
    }
    // The second row's stars no int holds: the first row was read and copied before it failed.
    run("UPDATE learning_unit_log SET stars = 99999999999 WHERE unit_id = 'finished'");
    // A fresh start, so that the unfinished first row is selected along with the broken one.
    // 99999999999 is far above the largest int, 2147483647.
    LogProgress broken;
    broken.loadAllProgressFromFreshStart(true, 2);
    EXPECT_TRUE(broken.learningUnitLogs().isEmpty());
    EXPECT_EQ(broken.storedRows().size(), 0);
}

// Unlike logs, completions are not narrowed when the start is not fresh: lesson 2 with a finished
// count of 0 is loaded in both modes, which makes two lessons.
TEST_F(StoredProgress, CompletionsOfTheLanguageWhateverTheFlag)
{
    run("INSERT INTO lesson_complete (target_language_id, lesson_id, finished_count) VALUES (2, 1, 1), (2, 2, 0), (4, 1, 1)");
    run("INSERT INTO vocabulary_completed (target_language_id, vocabulary_id, finished_count) VALUES (2, 1, 1), (4, 2, 1)");
    run("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (2, '2017-1-9', 1), (4, '2017-1-9', 1)");
    run("INSERT INTO weekly_lessons_completed (target_language_id, date, finished_count) VALUES (2, '2017-02', 1)");
    // Two rows of one conversation must become one object. Its "items" are the word ids 1 and 4,
    // not the item ids 10 and 12, and the conversation id goes out as "dialogue_id". The row of
    // language 4 belongs to the same conversation number, so a grouping that ignored the language
    // would add word 2.
    run("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id, word_id) "
        "VALUES (2, 1, 10, 1), (2, 1, 12, 4), (4, 1, 11, 2)");
    for (bool freshStart : {true, false}) {
        CompletedProgress progress;
        progress.loadAllProgressFromFreshStart(freshStart, 2);
        EXPECT_EQ(progress.lessonsCompleted().size(), 2);
        ASSERT_EQ(progress.vocabulariesCompleted().size(), 1);
        EXPECT_EQ(progress.vocabulariesCompleted().at(0).unitId(), 1);
        ASSERT_EQ(progress.dailyLessonsCompleted().size(), 1);
        EXPECT_EQ(progress.dailyLessonsCompleted().at(0).targetLanguage(), 2);
        EXPECT_EQ(progress.weeklyLessonsCompleted().size(), 1);
        ASSERT_EQ(progress.conversationItemsRecorded().size(), 1);
        // Entries filled from the database are plain objects as well, the same alternative that a
        // reply gives. std::get throws if it is the other one.
        EXPECT_EQ(std::get<QJsonObject>(progress.conversationItemsRecorded().at(0)),
                  QJsonObject({{"target_language_id", 2}, {"dialogue_id", 1}, {"items", QJsonArray{1, 4}}}));
    }
    // A language without rows gives empty lists, so no conversation object without items is made
    // up for it.
    CompletedProgress other;
    other.loadAllProgressFromFreshStart(false, 9);
    EXPECT_TRUE(other.lessonsCompleted().isEmpty() && other.conversationItemsRecorded().isEmpty());
}

// Each list goes to a table of its own, and the result is true when all of them were stored.
TEST_F(StoredProgress, SavingStoresEveryRecordAndSucceeds)
{
    ConversationItemRecorded line;
    line.setTargetLanguage(2);
    line.setConversationId(1);
    line.setConversationItemId(10);
    line.setWordId(1);
    std::unique_ptr<Progress> progress = Progress::progressFromJSON(progressOf(R"({
        "lessons_completed": [{"target_language_id": 2, "lesson_id": 1, "finished_count": 1}],
        "vocabularies_completed": [{"target_language_id": 2, "vocabulary_id": 1, "finished_count": 1}],
        "daily_lessons_completed": [{"target_language_id": 2, "date": "2017-1-9", "finished_count": 1}],
        "weekly_lessons_completed": [{"target_language_id": 2, "date": "2017-02", "finished_count": 1}]})"));
    auto *completed = dynamic_cast<CompletedProgress *>(progress.get());
    ASSERT_NE(completed, nullptr);
    // The conversation list is filled by hand with a record, since a reply brings plain objects,
    // which are not stored. Setting it replaces what the list held.
    completed->setConversationItemsRecorded({line});
    EXPECT_TRUE(completed->saveObject());
    for (const char *table : {"lesson_complete", "vocabulary_completed", "daily_lessons_completed", "weekly_lessons_completed",
                              "conversation_item_recorded"})
        EXPECT_EQ(count(table), 1) << table;
    // Saving works on the container's own records and not on copies, so they know afterwards that
    // they have a row.
    EXPECT_TRUE(completed->lessonsCompleted().at(0).isSaved()) << "the container holds what was stored";

    LogProgress logs;
    // Two logs with no unit id are still two rows: empty ones are not merged into one.
    logs.setLearningUnitLogs({LearningUnitLog(), LearningUnitLog()});
    EXPECT_TRUE(logs.saveObject());
    EXPECT_EQ(count("learning_unit_log"), 2);
}

// Failure is collected, not acted on: the save goes on through the remaining records and lists and
// reports false at the end.
TEST_F(StoredProgress, AFailedSaveIsReportedAndTheOthersAreStillSaved)
{
    // Its row is deleted and the log then changed, so there is something to save and no row to
    // take it. That is the failure this test needs.
    LearningUnitLog gone = storedLog(2, "gone", true);
    ASSERT_TRUE(gone.deleteObject());
    gone.setScore(5);
    LearningUnitLog before;
    before.setUnitId(QStringLiteral("before"));
    LearningUnitLog after;
    after.setUnitId(QStringLiteral("after"));
    LogProgress logs;
    // The failing log stands between two good ones. A save that gave up at the failure would leave
    // one row; going on leaves the two counted below.
    logs.setLearningUnitLogs({before, gone, after});
    EXPECT_FALSE(logs.saveObject());
    EXPECT_EQ(user(QStringLiteral("SELECT unit_id FROM learning_unit_log ORDER BY id")).size(), 2);

    // A completion without its key cannot be stored (date is NOT NULL).
    std::unique_ptr<Progress> progress = Progress::progressFromJSON(progressOf(R"({
        "lessons_completed": [{"target_language_id": 2, "lesson_id": 1, "finished_count": 1}],
        "daily_lessons_completed": [{"target_language_id": 2, "finished_count": 1}, {"target_language_id": 2, "date": "2017-1-9"}],
        "weekly_lessons_completed": [{"target_language_id": 2, "date": "2017-02", "finished_count": 1}]})"));
    // The first day has no date and is refused, the second is stored, hence one row. The lesson
    // and the week show that the other lists are not held back by it.
    EXPECT_FALSE(progress->saveObject());
    EXPECT_EQ(count("lesson_complete"), 1);
    EXPECT_EQ(count("daily_lessons_completed"), 1);
    EXPECT_EQ(count("weekly_lessons_completed"), 1);
}

// A plain object that cannot be stored is no failure: the save still returns true, and the
// conversation table stays empty.
TEST_F(StoredProgress, AReplysPlainConversationObjectsAreSkippedAndItsRecordListsSaved)
{
    std::unique_ptr<Progress> progress = Progress::progressFromJSON(progressOf(R"({
        "lessons_completed": [{"target_language_id": 2, "lesson_id": 1, "finished_count": 1}],
        "vocabularies_completed": [{"target_language_id": 2, "vocabulary_id": 1, "finished_count": 1}],
        "daily_lessons_completed": [{"target_language_id": 2, "date": "2017-1-9", "finished_count": 1}],
        "weekly_lessons_completed": [{"target_language_id": 2, "date": "2017-02", "finished_count": 1}],
        "conversation_items_recorded": [{"target_language_id": 2, "dialogue_id": 1, "items": [1, 4]}]})"));
    // Nothing of the container is needed but its class, so the save below goes through the base
    // pointer, as a caller that does not know the kind would do it.
    ASSERT_NE(dynamic_cast<CompletedProgress *>(progress.get()), nullptr);
    EXPECT_TRUE(progress->saveObject());
    for (const char *table : {"lesson_complete", "vocabulary_completed", "daily_lessons_completed", "weekly_lessons_completed"})
        EXPECT_EQ(count(table), 1) << table;
    EXPECT_EQ(count("conversation_item_recorded"), 0);
}

// A record from a reply is matched by language and lesson, and the id it brings must not choose
// the row.
TEST_F(StoredProgress, ReplyRecordsLandInTheRowOfTheirUnit)
{
    // The two rows differ in count and time, so the result shows which of them was written.
    run("INSERT INTO lesson_complete (target_language_id, lesson_id, finished_count, last_updated) VALUES "
        "(2, 1, 1, '2026-03-01 10:00:00'), (2, 2, 4, '2026-03-01 11:00:00')");
    // Read from the database instead of assumed, so that the clash of ids is certain however the
    // rows were numbered.
    const QString otherRow = user(QStringLiteral("SELECT id FROM lesson_complete WHERE lesson_id = 2")).at(0).value("id");
    // The server's id of lesson 1 happens to be the local id of lesson 2's row.
    std::unique_ptr<Progress> progress = Progress::progressFromJSON(progressOf(
        QStringLiteral(R"({"lessons_completed": [{"id": %1, "target_language_id": 2, "lesson_id": 1, "finished_count": 3}]})")
            .arg(otherRow)
            .toUtf8()
            .constData()));
    EXPECT_TRUE(progress->saveObject());
    const SQLRows rows = user(QStringLiteral("SELECT lesson_id, finished_count, last_updated FROM lesson_complete ORDER BY lesson_id"));
    // Still two rows: the reply updated one and did not insert a third.
    ASSERT_EQ(rows.size(), 2);
    // Lesson 1 goes from 1 to 3. Had the id decided, the row of lesson 2 would have been hit and
    // its 4 lost.
    EXPECT_EQ(rows[0].value("finished_count"), "3");
    // The reply has no "last_updated", and the stored time stays as it was instead of being
    // cleared or set to now.
    EXPECT_EQ(rows[0].value("last_updated"), "2026-03-01 10:00:00");
    EXPECT_EQ(rows[1].value("finished_count"), "4");
}

} // namespace
