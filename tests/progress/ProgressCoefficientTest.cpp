// The weights of a category's units, the progress fractions drawn from them, the tutorial's and the
// periodic lessons' weights, and the time-spent estimates that read the category weights.

#include "CompletionTestSupport.h"

#include "progress/ContentUtil.h"
#include "progress/LearningUnitCoefficient.h"
#include "server/TimeSpentManager.h"
#include "store/Util.h"

using namespace progresstest;

namespace {

// The first lists say what is recorded in German before the weights are read; the floats are what
// category weights at difficulty 2 must then be. The lists may name units of other difficulties or
// repeated lines, which must not add weight.
struct WeightsCase
{
    const char *name;
    int category;
    std::vector<std::pair<int, int>> lessonsDone; // lesson, difficulty
    std::vector<int> vocabulariesDone;
    std::vector<std::pair<int, std::vector<int>>> recorded; // conversation, lines
    float completed, total; // at difficulty 2
    float progress;         // ContentUtil at difficulty 2
};
// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the bytes of the struct.
void PrintTo(const WeightsCase &c, std::ostream *os) { *os << c.name; }

// CompletionStore already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CategoryWeights : public CompletionStore, public ::testing::WithParamInterface<WeightsCase>
{
};

TEST_P(CategoryWeights, CompletedAndTotalWeights)
{
    const WeightsCase &c = GetParam();
    for (const auto &[lesson, at] : c.lessonsDone) {
        // setLessonComplete takes no difficulty, so the fixture's current one has to be set before
        // each call. It may end up at 1 or 3, which is why the reads below pass 2 themselves.
        difficulty = at;
        ASSERT_TRUE(GameScore::setLessonComplete(lesson, 1));
    }
    for (int vocabulary : c.vocabulariesDone)
        ASSERT_TRUE(GameScore::setVocabularyComplete(vocabulary, 1));
    // Line ids are handed on with their repeats, so a conversation can have more recordings than
    // lines.
    for (const auto &[conversation, lines] : c.recorded)
        recordLines(conversation, QList<int>(lines.begin(), lines.end()));

    const LearningUnitCoefficient weights = ProgressCoefficient::getProgressCoefficientForCategory(c.category, LanguageTable::kGerman, 2);
    EXPECT_FLOAT_EQ(weights.completedUnitsCoefficient(), c.completed);
    EXPECT_FLOAT_EQ(weights.totalUnitsCoefficient(), c.total);
    // The overload without a language has to give the German result, as German is the current
    // language here.
    const LearningUnitCoefficient current = ProgressCoefficient::getProgressCoefficientForCategory(c.category, 2);
    EXPECT_FLOAT_EQ(current.completedUnitsCoefficient(), c.completed) << "the current language";
    EXPECT_FLOAT_EQ(ContentUtil::getProgressForCategory(c.category, 2), c.progress);
    // In another language nothing is done.
    EXPECT_FLOAT_EQ(ProgressCoefficient::getProgressCoefficientForCategory(c.category, LanguageTable::kSpanish, 2).completedUnitsCoefficient(), 0.0f);
    // The total depends on the content alone: Spanish has the same total as German, even though
    // its completed weight is 0.
    EXPECT_FLOAT_EQ(ProgressCoefficient::getProgressCoefficientForCategory(c.category, LanguageTable::kSpanish, 2).totalUnitsCoefficient(), c.total);
}

// Category 1 weighs 1, 1.2 and 1.4 for lessons 11, 12 and 13, 4 for its conversation and 1.5 for
// its vocabulary, 9.1 together. Lesson 12 with the vocabulary gives 1.2 + 1.5 = 2.7. A partly
// recorded conversation counts by its share of lines, 4 x 3 / 7, or about 1.71, and seven
// recordings of five lines stop at the full 4. Category 99 has a total of 0, and its progress must
// be 0 rather than 0 / 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryWeights,
    ::testing::Values(
        // 1 + 1.2 + 1.4 + 4 + 1.5
        WeightsCase{"ThreeLessonsAConversationAndAVocabulary", 1, {}, {}, {}, 0.0f, 9.1f, 0.0f},
        WeightsCase{"SecondLessonAndTheVocabulary", 1, {{12, 2}}, {1}, {}, 2.7f, 9.1f, 2.7f / 9.1f},
        WeightsCase{"LessonsOfOtherDifficultiesDoNotWeigh", 1, {{11, 1}, {13, 3}}, {}, {}, 0.0f, 9.1f, 0.0f},
        WeightsCase{"ThreeOfSevenLinesRecorded", 1, {}, {}, {{1, {101, 102, 103}}}, 4.0f * 3.0f / 7.0f, 9.1f, 4.0f * 3.0f / 7.0f / 9.1f},
        WeightsCase{"FiveLinesWithSevenRecordings", 90, {}, {}, {{90, {9001, 9002, 9003, 9004, 9005, 9001, 9002}}}, 4.0f, 12.5f,
                    4.0f / 12.5f},
        WeightsCase{"EverythingDone", 1, {{11, 2}, {12, 2}, {13, 2}}, {1}, {{1, {101, 102, 103, 104, 105, 106, 107}}}, 9.1f, 9.1f, 1.0f},
        WeightsCase{"EmptyCategory", 99, {}, {99}, {}, 0.0f, 0.0f, 0.0f}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CompletionStore, ProgressOfAConversationIsAtMostOne)
{
    recordLines(1, {101, 102, 103});
    recordLines(90, {9001, 9002, 9003, 9004, 9005, 9001, 9002});
    // Conversation 5 is recorded in Spanish only, so the same conversation has to read 0 in German
    // and 1 / 6 in Spanish.
    recordLines(5, {501}, LanguageTable::kSpanish);
    const struct
    {
        const char *name;
        int conversation, language;
        float progress;
    } cases[] = {{"three of seven lines", 1, LanguageTable::kGerman, 3.0f / 7.0f},
                 {"five lines, seven recordings", 90, LanguageTable::kGerman, 1.0f},
                 {"nothing recorded", 5, LanguageTable::kGerman, 0.0f},
                 {"one of six in another language", 5, LanguageTable::kSpanish, 1.0f / 6.0f},
                 {"not in the content, nothing recorded", 99, LanguageTable::kGerman, 0.0f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(ContentUtil::getProgressForConversation(c.conversation, c.language), c.progress) << c.name;
}

TEST_F(CompletionStore, TheCategorySumsDifficultiesOneToThreeAndZeroCountsAsOne)
{
    difficulty = 1;
    // The second argument is 3 here and 1 for lesson 13, yet neither scales the weight: the sums
    // below count the lessons as 1 and 1.4.
    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    difficulty = 3;
    ASSERT_TRUE(GameScore::setLessonComplete(13, 1));
    ASSERT_TRUE(GameScore::setVocabularyComplete(1, 1)); // any difficulty: counts at each

    // Without a difficulty the weights of 1, 2 and 3 are added up. Lesson 11 counts at difficulty
    // 1, lesson 13 at 3 and the vocabulary three times, so 1 + 1.4 + 4.5 = 6.9 of 27.3 is done.
    const LearningUnitCoefficient sum = ProgressCoefficient::getProgressCoefficientForCategory(1);
    EXPECT_FLOAT_EQ(sum.completedUnitsCoefficient(), 1.0f + 1.4f + 3 * 1.5f);
    EXPECT_FLOAT_EQ(sum.totalUnitsCoefficient(), 3 * 9.1f);

    // Difficulty 0 is read as 1, not as the sum over difficulties: 2.5 / 9.1 is about 0.27,
    // whereas the sum would give 6.9 / 27.3, about 0.25.
    EXPECT_FLOAT_EQ(ContentUtil::getProgressForCategory(1, 0), (1.0f + 1.5f) / 9.1f);
    EXPECT_FLOAT_EQ(ContentUtil::getProgressForCategory(1, 0), ContentUtil::getProgressForCategory(1, 1));
    EXPECT_FLOAT_EQ(ContentUtil::getProgressForCategory(1, 3), (1.4f + 1.5f) / 9.1f);

    // Adding changes the object itself and returns it for chaining, so after both calls it holds 1
    // + 0.5 completed of 2 + 3 in total. An empty coefficient adds nothing.
    LearningUnitCoefficient added(1, 2);
    EXPECT_FLOAT_EQ(added.addLearningUnitCoefficient({0.5f, 3}).addLearningUnitCoefficient({}).completedUnitsCoefficient(), 1.5f);
    EXPECT_FLOAT_EQ(added.totalUnitsCoefficient(), 5.0f);
    // A total of 0 gives progress 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(LearningUnitCoefficient().progress(), 0.0f);
}

TEST_F(CompletionStore, TutorialWeighsOneOnceCompleted)
{
    // The total stays 1 in both passes; only the completed part follows the flag. Both values are
    // set explicitly, so the test does not depend on what the store starts with.
    for (bool completed : {false, true}) {
        Util::setTutorialCompleted(completed);
        const LearningUnitCoefficient weights = ProgressCoefficient::getProgressCoefficientForTutorialIntro();
        EXPECT_FLOAT_EQ(weights.completedUnitsCoefficient(), completed ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(weights.totalUnitsCoefficient(), 1.0f);
    }
}

TEST_F(CompletionStore, PeriodicLessonsWeighTheDaysOrWeeksSinceTheyBegan)
{
    for (const char *date : {"2015-1-2", "2015-1-3"})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (?, ?, 1)"),
             {LanguageTable::kGerman, QString::fromLatin1(date)}}));
    // A Spanish row for a day that German also has. The daily cases below still expect 2, so a
    // count that ignored the language would show up as 3.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (?, '2015-1-2', 1)"),
         {LanguageTable::kSpanish}}));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO weekly_lessons_completed (target_language_id, date, finished_count) VALUES (?, '2016-02', 1)"),
         {LanguageTable::kGerman}}));

    const auto local = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
    // The total is measured at the creation time the provider returns. Daily lessons count 1
    // January 2015 itself as the first day, so ten whole days later makes 11. Weekly ones count
    // whole weeks from 3 January 2016: 20 days hold 2 weeks, 21 days hold 3. A time before the
    // start gives 0 for both numbers even though completed rows exist, and so do a missing time
    // and an unknown type.
    const struct
    {
        const char *name;
        std::optional<QDateTime> createdAt;
        int type;
        float completed, total;
    } cases[] = {
        {"daily, created on the first day", local(2015, 1, 1, 0, 0), GameScore::DailyLesson, 2, 1},
        {"daily, ten whole days later", local(2015, 1, 11, 23, 59), GameScore::DailyLesson, 2, 11},
        {"daily, created the evening before", local(2014, 12, 31, 23, 59), GameScore::DailyLesson, 0, 0},
        {"weekly, 20 days after the start", local(2016, 1, 23, 12, 0), GameScore::WeeklyLesson, 1, 2},
        {"weekly, 21 days after the start", local(2016, 1, 24, 0, 0), GameScore::WeeklyLesson, 1, 3},
        {"weekly, before the start", local(2016, 1, 2, 23, 0), GameScore::WeeklyLesson, 0, 0},
        {"no installation", std::nullopt, GameScore::DailyLesson, 0, 0},
        {"another type", local(2020, 1, 1, 0, 0), 2, 0, 0},
    };
    for (const auto &c : cases) {
        // The lambda refers to a row of the local cases array, so it must not stay installed after
        // this test.
        ProgressCoefficient::setInstallationCreatedAtProvider([&c] { return c.createdAt; });
        const LearningUnitCoefficient weights = ProgressCoefficient::getProgressCoefficientForLessonsWithType(c.type);
        EXPECT_FLOAT_EQ(weights.completedUnitsCoefficient(), c.completed) << c.name;
        EXPECT_FLOAT_EQ(weights.totalUnitsCoefficient(), c.total) << c.name;
    }
    // Removes the lambda before its row goes out of scope. Having no provider counts like having
    // no installation, so the total is 0.
    ProgressCoefficient::setInstallationCreatedAtProvider(nullptr);
    EXPECT_FLOAT_EQ(ProgressCoefficient::getProgressCoefficientForLessonsWithType(GameScore::DailyLesson).totalUnitsCoefficient(), 0.0f);
}

// The composition root hands the category weights to the time-spent estimates: 120 seconds of
// lessons with the first lesson (weight 1 of 9.1) done give ceil(9.1 x 2) = 19 minutes.
TEST_F(CompletionStore, TimeSpentEstimatesScaleByTheCategoryWeights)
{
    // The lesson and the time row below share difficulty 1, so the two minutes spent can be set
    // against a completed weight of 1.
    difficulty = 1;
    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO time_spent (target_language_id, category_id, difficulty, lessons) VALUES (?, 1, 1, 120)"), {LanguageTable::kGerman}}));
    // The estimates are written to a table, so the update has to run before the query that
    // follows.
    TimeSpentManager::updateTimeSpentEstimatesForCategory(1, LanguageTable::kGerman);
    const SQLRows estimates = ZivSQLiteHelper::readFromDBForUser(
        true, {QStringLiteral("SELECT difficulty, minutes FROM time_spent_estimate WHERE target_language_id = ? AND category_id = 1 "
                              "ORDER BY difficulty"),
               {LanguageTable::kGerman}});
    ASSERT_FALSE(estimates.isEmpty());
    // The result may hold rows for other difficulties too. Starting from the first row gives the
    // variable a value, and the check on "difficulty" after the loop shows whether the row for 1
    // was really found.
    SQLRow first = estimates.first();
    for (const SQLRow &estimate : estimates)
        if (estimate.value("difficulty") == QLatin1String("1"))
            first = estimate;
    EXPECT_EQ(first.value("difficulty"), QStringLiteral("1"));
    EXPECT_EQ(first.value("minutes"), QStringLiteral("19"));
}

} // namespace
