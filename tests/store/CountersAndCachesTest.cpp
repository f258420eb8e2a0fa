// The numbered user-default counters and the read-through caches.

#include "StoreTestSupport.h"

#include "store/CacheManager.h"
#include "store/schema/ContentSchema.h"
#include "store/UserDefaultsManager.h"

#include "store/MultiLang.h"

#include "kit/foundation/UserDefaults.h"

namespace {

// A default's number and the key it is stored under.
struct CounterCase
{
    const char *name;
    int number;
    const char *key; // nullptr: no key
};

// Numbers 2 to 5 have keys; 1 and 6 lie just outside and show what happens without one.
const CounterCase kCounters[] = {
    {"RatingUnits", 2, "udRCLUC"}, {"Sessions", 3, "udSC"}, {"ABGroup", 4, "udIIHABG"},
    {"FirstScreenLoads", 5, "udTSC"}, {"NoKeyBelow", 1, nullptr}, {"NoKeyAbove", 6, nullptr},
};

class CounterTest : public ::testing::TestWithParam<CounterCase>
{
};

// Takes one number through integer, date and bool in turn, all under the same key. Without a key,
// writes are dropped and reads give 0, an invalid date or false.
TEST_P(CounterTest, ReadWriteAndIncrement)
{
    const CounterCase &c = GetParam();
    auto &manager = UserDefaultsManager::sharedManager();
    const QString key = UserDefaultsManager::getKeyNameForUserDefault(c.number);
    // A null and an empty QString compare equal, so this holds for either when there is no key.
    EXPECT_EQ(key, c.key ? QString::fromLatin1(c.key) : QString());
    // Needs a key that has not been written yet. The rows use different numbers, so one row's
    // values do not disturb the next.
    EXPECT_FALSE(manager.existsUserDefault(c.number));
    manager.incrementIntegerForUserDefault(c.number); // never set: becomes 1
    manager.incrementIntegerForUserDefault(c.number);
    // Two increments from an unset value: 0 to 1, then 1 to 2.
    EXPECT_EQ(manager.getIntegerForUserDefault(c.number), c.key ? 2 : 0);
    EXPECT_EQ(manager.existsUserDefault(c.number), c.key != nullptr);
    // Another kind of value under the key is no date.
    EXPECT_FALSE(manager.getDateForUserDefault(c.number).isValid());
    // Given in UTC, so the comparison after storing does not depend on the machine's time zone.
    const QDateTime date(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    manager.setDate(date, c.number);
    EXPECT_EQ(manager.getDateForUserDefault(c.number), c.key ? date : QDateTime());
    // Replaces the date stored just before under the same key.
    manager.setBool(true, c.number);
    EXPECT_EQ(manager.getBoolForUserDefault(c.number), c.key != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterTest, ::testing::ValuesIn(kCounters), [](const auto &row) { return std::string(row.param.name); });

// Runs the shared CacheManager on user tables that are made anew for each test.
class CacheTest : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth();
        // Drops the two tables that the tests write to, so the template statements below create
        // them empty.
        ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TABLE lesson_complete; DROP TABLE daily_lessons_completed"));
        // The length is passed along because the statement is a view, which need not end in a zero
        // byte.
        for (auto statement : ContentSchema::kUserTemplateStatements)
            ZivSQLiteHelper::executeQuery(QString::fromUtf8(statement.data(), qsizetype(statement.size())));
        // The cache is one object for the whole run, so answers kept by an earlier test are thrown
        // away here.
        cache().invalidateCompletedLessonsCache();
        cache().invalidateCompletedDailyLessonsCache();
        cache().invalidateCategoryCompletionCache();
        cache().setSources({});
    }
    void TearDown() override
    {
        // The sources set in a test capture its local variables by reference, so the shared cache
        // must not keep them after the test.
        cache().setSources({});
        StoreTest::TearDown();
    }
    static CacheManager &cache() { return CacheManager::sharedManager(); }
};

TEST_F(CacheTest, LessonCompletionIsAskedOnceUntilTheSyncEmptiesTheCache)
{
    int asked = 0;
    // The sources are given by position: category completion, lesson completion, daily lesson
    // completion. Only the middle one is replaced, and it counts the calls before it passes them
    // to the database.
    cache().setSources({nullptr,
                        [&](int lesson, int language, int difficulty) {
                            ++asked;
                            return CacheManager::databaseLessonCompleted(lesson, language, difficulty);
                        },
                        nullptr});
    EXPECT_FALSE(cache().isLessonCompleted(11, 14, 1));
    EXPECT_FALSE(cache().isLessonCompleted(11, 14, 1)); // a NO is kept too
    EXPECT_EQ(asked, 1);
    // Written straight to the table, past the cache, so the next question still gets the kept NO.
    ZivSQLiteHelper::executeQuery(QStringLiteral(
        "INSERT INTO lesson_complete (lesson_id, target_language_id, finished_count, stars_beginner) VALUES (11, 14, 1, 2)"));
    EXPECT_FALSE(cache().isLessonCompleted(11, 14, 1));
    // Emptying the cache makes the next question the second one asked; difficulty 2 makes the
    // third. The row fills only stars_beginner, so difficulty 1 is complete and 2 is not.
    cache().invalidateCompletedLessonsCache(); // the sync's merge
    EXPECT_TRUE(cache().isLessonCompleted(11, 14, 1));
    EXPECT_FALSE(cache().isLessonCompleted(11, 14, 2)); // another difficulty, another key and column
    EXPECT_EQ(asked, 3);
    // Puts the answer into the cache directly, so reading it back leaves the count at 3.
    cache().setLessonCompleted(11, 14, 3);
    EXPECT_TRUE(cache().isLessonCompleted(11, 14, 3));
    EXPECT_EQ(asked, 3);
}

TEST_F(CacheTest, DailyLessonCompletionReadsTheUserDatabase)
{
    // The second row has a finished_count of 0: a row alone does not make a lesson complete.
    ZivSQLiteHelper::executeQuery(QStringLiteral(
        "INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (14, '2026-12-01', 1), (14, '2026-12-02', 0)"));
    EXPECT_TRUE(cache().isDailyLessonCompleted(QStringLiteral("2026-12-01"), 14));
    EXPECT_FALSE(cache().isDailyLessonCompleted(QStringLiteral("2026-12-02"), 14));
    EXPECT_FALSE(cache().isDailyLessonCompleted(QStringLiteral("2026-12-01"), 2));
    // The date must be treated as a plain value. Pasted into the statement, this text would match
    // every row.
    EXPECT_FALSE(cache().isDailyLessonCompleted(QStringLiteral("' OR 1=1 --"), 14));
    // Replaces the NO that was kept for this date a moment ago.
    cache().setDailyLessonCompleted(QStringLiteral("2026-12-02"), 14);
    EXPECT_TRUE(cache().isDailyLessonCompleted(QStringLiteral("2026-12-02"), 14));
}

TEST_F(CacheTest, CategoryCompletionComesFromTheProgressCode)
{
    // A null answer must not be kept, or the source set below would not be asked for the same key.
    EXPECT_TRUE(cache().getCompletionOfCategory(1, 14, 1).isNull()); // nothing to ask yet: not kept
    QString answer = QStringLiteral("1/5");
    int asked = 0;
    // Captures answer by reference, so changing it later changes what the source says, but not
    // what the cache has kept.
    cache().setSources({[&](int) {
                            ++asked;
                            return answer;
                        },
                        nullptr, nullptr});
    EXPECT_EQ(cache().getCompletionOfCategory(1, 14, 1), QStringLiteral("1/5"));
    answer = QStringLiteral("2/5");
    EXPECT_EQ(cache().getCompletionOfCategory(1, 14, 1), QStringLiteral("1/5"));
    // Asks the source again and keeps the new answer, which is why the count ends at 2: once for
    // the first read, once here.
    cache().setCategoryCompletion(1, 14, 1);
    EXPECT_EQ(cache().getCompletionOfCategory(1, 14, 1), QStringLiteral("2/5"));
    EXPECT_EQ(asked, 2);
    // The key joins its parts with hyphens, so each combination of unit, language and difficulty
    // is kept apart.
    EXPECT_EQ(CacheManager::getKeyForUnitWithId(1, 14, 1), QStringLiteral("1-14-1"));
    EXPECT_EQ(CacheManager::getKeyForDailyLessonWithDate(QStringLiteral("2026-12-01"), 14), QStringLiteral("2026-12-01-14"));
}

TEST(CacheManagerSpeech, KeepsRecognitionResultsPerFileAndLanguageAsGiven)
{
    // The store does not know the recognisers' result type: it keeps whatever value it is given.
    CacheManager &cache = CacheManager::sharedManager();
    cache.setSpeechRecognitionResult(QStringLiteral("hello"), QStringLiteral("/a.m4a"), 1);
    cache.setSpeechRecognitionResult(QStringLiteral("annyeong"), QStringLiteral("/a.m4a"), 14);
    // any_cast needs exactly the type that was stored and throws on another, so the results are
    // stored as QString above.
    EXPECT_EQ(std::any_cast<QString>(cache.getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/a.m4a"), 1)),
              QStringLiteral("hello"));
    EXPECT_EQ(std::any_cast<QString>(cache.getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/a.m4a"), 14)),
              QStringLiteral("annyeong"));
    // The same file in another language, and another file in a known language, both give an empty
    // value: the two together form the key.
    EXPECT_FALSE(cache.getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/a.m4a"), 2).has_value());
    EXPECT_FALSE(cache.getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/b.m4a"), 1).has_value());
}

} // namespace
