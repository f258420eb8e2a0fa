// The attempt record: its row, its server form and the finished logs of a language.

#include "store/StoreTestSupport.h"

#include "progress/LearningUnitLog.h"
#include "store/BaseJSONAdapter.h"
#include "store/RecordTables.h"

#include "kit/testing/VirtualClock.h"

using storetest::MigratedStoreTest;

namespace {

// Builds an attempt record in memory only; the caller saves it if a row is needed. The three flags
// come in the order done, failed, finished, and fields not set here keep the defaults of a new
// record.
LearningUnitLog logOf(int language, const QString &unitId, bool done, bool failed, bool finished)
{
    LearningUnitLog log;
    log.setTargetLanguage(language);
    log.setUnitType(0);
    log.setUnitId(unitId);
    log.setDone(done);
    log.setFailed(failed);
    log.setFinished(finished);
    return log;
}

// Keeps the order of the logs, so a comparison with a list checks their sequence as well as their
// content.
QStringList unitIds(const QList<LearningUnitLog> &logs)
{
    QStringList ids;
    for (const LearningUnitLog &log : logs)
        ids << log.unitId();
    return ids;
}

} // namespace

TEST_F(MigratedStoreTest, LogIsTheRegisteredRecordOfItsTable)
{
    // Compares addresses, so the table must hold the very same class object; an equal copy would
    // not pass.
    EXPECT_EQ(&RecordTables::learningUnitLog(), &LearningUnitLog::staticClass());
    EXPECT_EQ(LearningUnitLog::getTableName(), "learning_unit_log");
}

TEST_F(MigratedStoreTest, SavedLogReadsBackWithEveryField)
{
    // The clock must exist before the first save, because the 30 seconds checked at the end come
    // from its time.
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    LearningUnitLog log;
    log.setTargetLanguage(14);
    log.setUnitType(3);
    log.setUnitId(QStringLiteral("12-3"));
    log.setStars(2);
    log.setScore(11);
    log.setTimeSpent(75.5);
    log.setQuizIndex(4);
    log.setDifficultyLevel(2);
    log.setRating(4);
    log.setDone(true);
    log.setDuplicated(true);
    log.setFinished(true);
    ASSERT_TRUE(log.saveObject());
    // The second save runs 30 seconds later on the same object. It must update the existing row:
    // score goes from 11 to 12, the creation time stays, and the count remains 1.
    clock.advance(30);
    log.setScore(12);
    ASSERT_TRUE(log.saveObject());

    const std::optional<LearningUnitLog> stored = LearningUnitLog::getObjectById(log.objectId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->targetLanguage(), 14);
    EXPECT_EQ(stored->unitType(), 3);
    EXPECT_EQ(stored->unitId(), "12-3");
    EXPECT_EQ(stored->stars(), 2);
    EXPECT_EQ(stored->score(), 12);
    EXPECT_DOUBLE_EQ(stored->timeSpent(), 75.5);
    EXPECT_EQ(stored->quizIndex(), 4);
    EXPECT_EQ(stored->difficultyLevel(), 2);
    EXPECT_DOUBLE_EQ(stored->rating(), 4);
    EXPECT_TRUE(stored->done());
    EXPECT_FALSE(stored->failed());
    EXPECT_TRUE(stored->duplicated());
    EXPECT_TRUE(stored->finished());
    EXPECT_DOUBLE_EQ(stored->updatedAt() - stored->createdAt(), 30);
    EXPECT_EQ(LearningUnitLog::getAllObjectsCount(), 1);
}

TEST(LearningUnitLogJSON, ServerFormIsEveryFieldButIdLanguageAndFinished)
{
    // Language, finished and the id all get values other than zero, so their absence from the keys
    // shows they are left out on purpose and not because they were empty.
    LearningUnitLog log = logOf(14, QStringLiteral("tutorial"), true, false, true);
    log.setObjectId(5);
    log.setTimeSpent(12.3456);
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(log);
    QStringList keys = json.keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"created_at", "difficulty", "done", "duplicated", "failed", "quiz_index", "rating", "score", "stars",
                                 "time_spent", "unit_id", "unit_type", "updated_at"}));
    EXPECT_EQ(json.value("unit_id"), QJsonValue("tutorial"));
    // Flags go out as the numbers 1 and 0. A JSON true would not equal QJsonValue(1), since the
    // types differ.
    EXPECT_EQ(json.value("done"), QJsonValue(1));
    EXPECT_EQ(json.value("failed"), QJsonValue(0));
    // The time is rounded to two decimals: 12.3456 becomes 12.35. The difference of 0.0044 is far
    // above the tolerance, so an unrounded value fails.
    EXPECT_NEAR(json.value("time_spent").toDouble(), 12.35, 1e-6);
}

TEST(LearningUnitLogJSON, FlagsReadFromNumbersAndTexts)
{
    LearningUnitLog log;
    QString error;
    // Covers text, number and boolean forms in one object. The text "0" must read as false
    // although it is not empty, and finished is accepted here even though the server form omits
    // it.
    ASSERT_TRUE(log.readJSON(QJsonObject{{"done", "1"}, {"failed", 0}, {"duplicated", true}, {"finished", "0"}, {"unit_id", "7"}},
                             &error))
        << qPrintable(error);
    EXPECT_TRUE(log.done());
    EXPECT_FALSE(log.failed());
    EXPECT_TRUE(log.duplicated());
    EXPECT_FALSE(log.finished());
    EXPECT_EQ(log.unitId(), "7");
}

TEST_F(MigratedStoreTest, FinishedLogsOfALanguageLeaveOutRunningDoneAndOtherLanguages)
{
    // The elements of the braced list are const, so the loop takes each log by value to have its
    // own object to save.
    for (LearningUnitLog log : {logOf(2, QStringLiteral("running"), false, false, false),
                                logOf(2, QStringLiteral("completed"), true, false, true),
                                logOf(2, QStringLiteral("result-screen"), true, false, false),
                                logOf(2, QStringLiteral("out-of-lives"), false, true, true),
                                logOf(4, QStringLiteral("other-language"), true, false, true)})
        ASSERT_TRUE(log.saveObject());
    // The finished flag decides, not done or failed: "result-screen" is done but not finished and
    // stays out, while "out-of-lives" failed but is finished and stays in. The ids are expected in
    // the order saved.
    EXPECT_EQ(unitIds(LearningUnitLog::getAllFinishedLogsByLanguage(2)), QStringList({"completed", "out-of-lives"}));
    EXPECT_EQ(unitIds(LearningUnitLog::getAllFinishedLogsByLanguage(4)), QStringList({"other-language"}));
    EXPECT_TRUE(LearningUnitLog::getAllFinishedLogsByLanguage(9).isEmpty());
}
