// The one-off spread of the older versions' single total over the categories, on the built sample
// course: category 1 holds lessons 11-13 and conversation 1 (lines 101-107), category 2 lessons
// 21-23, category 5 lessons 51-53 and conversation 5 (lines 501-506).

#include "ServerTestSupport.h"

#include "AppServices.h"
#include "server/UserManager.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/FieldTransformers.h"

#include "kit/foundation/UserDefaults.h"

#include <vector>

using servertest::ServerTest;

namespace {

const QString kOldTotal = QStringLiteral("timeSpentInApp");

// One time_spent row: language/category/difficulty and its three columns of seconds.
struct Row
{
    int language;
    int category;
    int difficulty;
    double lessons;
    double conversations;
    double vocabularies;
};

std::vector<Row> timeSpentRows()
{
    std::vector<Row> rows;
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
             true, QStringLiteral("SELECT * FROM time_spent ORDER BY target_language_id, category_id, difficulty")))
        rows.push_back({row.value("target_language_id").toInt(), row.value("category_id").toInt(), row.value("difficulty").toInt(),
                        row.value("lessons").toDouble(), row.value("conversations").toDouble(), row.value("vocabularies").toDouble()});
    return rows;
}

// Seconds shares are computed in single precision: equal to a few parts in ten million.
void expectSeconds(double stored, double expected, const char *column, int category)
{
    EXPECT_NEAR(stored, expected, std::abs(expected) * 1e-6 + 1e-6) << column << " of category " << category;
}

void expectRows(const std::vector<Row> &expected, int language, int difficulty)
{
    const std::vector<Row> rows = timeSpentRows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].language, language);
        EXPECT_EQ(rows[i].category, expected[i].category);
        EXPECT_EQ(rows[i].difficulty, difficulty);
        expectSeconds(rows[i].lessons, expected[i].lessons, "lessons", expected[i].category);
        expectSeconds(rows[i].conversations, expected[i].conversations, "conversations", expected[i].category);
        expectSeconds(rows[i].vocabularies, expected[i].vocabularies, "vocabularies", expected[i].category);
    }
}

// Expected rows of the current language (2) and difficulty, by category.
Row spread(int category, double lessons, double conversations) { return {2, category, 1, lessons, conversations, 0}; }

class CourseTimeSpent : public ServerTest
{
protected:
    bool onSampleCourse() const override { return true; }

    static void lesson(int language, int lesson, int finished)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO lesson_complete (target_language_id, lesson_id, started_count, finished_count) "
                            "VALUES (?, ?, 1, ?)"),
             {language, lesson, finished}}));
    }
    static void dailyLesson(int language, int day)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (?, ?, 1)"),
             {language, QStringLiteral("2017-3-%1").arg(day)}}));
    }
    static void recordedLine(int language, int line)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id) "
                            "VALUES (?, ?, ?)"),
             {language, line / 100, line}}));
    }
};

struct MigrationCase
{
    const char *name;
    double oldTotal; // negative: no user default
    std::vector<std::pair<int, int>> lessons; // lesson, finished count (language 2)
    std::vector<int> dailyLessons;            // the language of each completed daily lesson
    std::vector<std::pair<int, int>> recordedLines; // language, line
    std::vector<Row> expected;
};

class TimeSpentMigration : public CourseTimeSpent, public ::testing::WithParamInterface<MigrationCase> {};

} // namespace

TEST_P(TimeSpentMigration, SpreadsTheOldTotalByWhatWasDone)
{
    const MigrationCase &row = GetParam();
    if (row.oldTotal >= 0)
        kit::UserDefaults::standard().setDouble(row.oldTotal, kOldTotal);
    for (const auto &[id, finished] : row.lessons)
        lesson(2, id, finished);
    int day = 0;
    for (int language : row.dailyLessons)
        dailyLesson(language, ++day);
    for (const auto &[language, line] : row.recordedLines)
        recordedLine(language, line);

    TimeSpentManager::migrateOldTimeSpent();

    expectRows(row.expected, 2, 1);
    if (row.oldTotal >= 0) {
        EXPECT_EQ(kit::UserDefaults::standard().doubleForKey(kOldTotal), row.oldTotal) << "the old total stays";
    }
}

// Lesson weights: 1 + 0.2 per lesson before it in its category; daily lessons 1 each;
// conversations 4 x recorded lines / lines.
INSTANTIATE_TEST_SUITE_P(Cases, TimeSpentMigration, ::testing::Values(
    MigrationCase{"nothing_done", 3600, {}, {}, {}, {spread(-1, 0, 0)}},
    MigrationCase{"nothing_done_but_started", 3600, {{12, 0}}, {}, {{4, 101}}, {spread(-1, 0, 0)}},
    // 11 + 12 = 1 + 1.2 in category 1, 21 = 1 in category 2; 13 only started; 999 is no lesson of the course.
    MigrationCase{"lessons_only", 3600, {{11, 1}, {12, 3}, {13, 0}, {21, 1}, {999, 1}}, {}, {},
                  {spread(-1, 0, 0), spread(1, 2475, 0), spread(2, 1125, 0)}},
    // Four daily lessons (of any language) against lesson 13 (third in its category, 1.4).
    MigrationCase{"daily_lessons", 1000, {{13, 1}}, {2, 2, 4, 2}, {},
                  {spread(-1, 1000 * 4 / 5.4, 0), spread(1, 1000 * 1.4 / 5.4, 0)}},
    // Four of conversation 1's seven lines (16/7), all six of conversation 5 (4); language 4's line
    // is another learner's language.
    MigrationCase{"conversations", 700, {}, {}, {{2, 101}, {2, 102}, {2, 103}, {2, 104}, {2, 501}, {2, 502}, {2, 503}, {2, 504},
                                                  {2, 505}, {2, 506}, {4, 201}},
                  {spread(-1, 0, 0), spread(1, 0, 700.0 * 16 / 44), spread(5, 0, 700.0 * 28 / 44)}},
    // Lessons 11 (1) and 52 (1.2), two daily lessons, conversation 1 whole (4), half of 5 (2): 10.2.
    MigrationCase{"mixed", 5000, {{11, 2}, {52, 1}}, {2, 2}, {{2, 101}, {2, 102}, {2, 103}, {2, 104}, {2, 105}, {2, 106},
                                                               {2, 107}, {2, 501}, {2, 503}, {2, 505}},
                  {spread(-1, 5000 * 2 / 10.2, 0), spread(1, 5000 * 1 / 10.2, 5000 * 4 / 10.2),
                   spread(5, 5000 * 1.2 / 10.2, 5000 * 2 / 10.2)}},
    MigrationCase{"no_old_total", -1, {{11, 1}}, {2}, {}, {spread(-1, 0, 0), spread(1, 0, 0)}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CourseTimeSpent, SharesGoToTheCurrentLanguageAndDifficultyAndEstimatesFollow)
{
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 3);
    kit::UserDefaults::standard().setDouble(3600, kOldTotal);
    lesson(2, 11, 1);
    lesson(2, 12, 1);
    lesson(2, 21, 1);
    // A third of category 1 done at every difficulty, nothing of the others.
    TimeSpentManager::setProgressCoefficientProvider([](int category, int, int) -> std::optional<TimeSpentManager::UnitsCoefficient> {
        return TimeSpentManager::UnitsCoefficient{category == 1 ? 1.0f : 0.0f, 3};
    });

    TimeSpentManager::migrateOldTimeSpent();

    expectRows({{2, -1, 3, 0, 0, 0}, {2, 1, 3, 2475, 0, 0}, {2, 2, 3, 1125, 0, 0}}, 2, 3);
    // 2475 seconds are 42 minutes begun: the whole category takes three times as long.
    EXPECT_EQ(TimeSpentManager::getTimeSpentEstimateForCategory(1), 126);
    EXPECT_EQ(TimeSpentManager::getTimeSpentEstimateForCategory(2), 0) << "no completed weight: no estimate";
}

// A first start of this version over an older user database: the app's migrations run the spread
// when they make time_spent.
class FirstStart : public storetest::StoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        openBoth();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(2);
        UserManager::sharedManager().reset();
        TimeSpentManager::sharedTimeSpentManager().reset();
        AppServices::install();
    }
    void TearDown() override
    {
        SpeechTargetLanguage::setProvider(nullptr);
        FieldTransformers::setLanguageShortDescProvider(nullptr);
        UserManager::sharedManager().setControllerManager(nullptr);
        MigrationManager::sharedManager().setServices({});
        UserManager::sharedManager().reset();
        TimeSpentManager::sharedTimeSpentManager().reset();
        storetest::StoreTest::TearDown();
    }
};

TEST_F(FirstStart, TheMigrationThatMakesTimeSpentSpreadsTheOldTotal)
{
    kit::UserDefaults::standard().setDouble(1200, kOldTotal);
    // The template's table, as older versions left it: no language, no start count.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count) VALUES (?, ?)"), {12, 1}}));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count) VALUES (?, ?)"), {51, 0}}));
    MigrationRunner::setAppVersion(QStringLiteral("5.6"));
    MigrationManager::sharedManager().runMigrations();

    expectRows({{2, -1, 1, 0, 0, 0}, {2, 1, 1, 1200, 0, 0}}, 2, 1);
    const double before = timeSpentRows().at(1).lessons;
    MigrationManager::sharedManager().runMigrations();
    EXPECT_EQ(timeSpentRows().at(1).lessons, before) << "only once";
}

// Lines recorded in an older version become records in the same migration; they weigh in too, so
// a learner who only recorded conversations keeps the old total.
TEST_F(FirstStart, RecordedLinesOfAnOlderVersionWeighIn)
{
    const SQLRows lines = ZivSQLiteHelper::readFromDBForUser(
        false, QStringLiteral("SELECT di.id, di.dialogue_id, di.sentence_id, d.category_id FROM dialogue_item AS di "
                              "JOIN dialogue_en AS d ON d.id = di.dialogue_id ORDER BY di.id LIMIT 1"));
    ASSERT_FALSE(lines.isEmpty());
    const int category = lines.first().value("category_id").toInt();
    kit::UserDefaults::standard().setDouble(1000, kOldTotal);
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO dialogue_complete (dialogue_id, sentence_id, language_id) VALUES (?, ?, 2)"),
                                               {lines.first().value("id").toInt(), lines.first().value("sentence_id").toInt()}}));
    MigrationRunner::setAppVersion(QStringLiteral("5.6"));
    MigrationManager::sharedManager().runMigrations();

    const std::vector<Row> rows = timeSpentRows();
    const auto conversations = std::find_if(rows.begin(), rows.end(), [&](const Row &row) { return row.category == category; });
    ASSERT_NE(conversations, rows.end());
    expectSeconds(conversations->conversations, 1000, "conversations", category);
}
