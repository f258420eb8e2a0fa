// Recording lessons and vocabularies, the completion questions, the category's completion and the
// caches behind them, on the built sample course and a migrated user database.

#include "CompletionTestSupport.h"

#include "kit/foundation/UserDefaults.h"

using namespace progresstest;

namespace {

// ---- Recording: finished and started counts, best stars per difficulty ----

struct Step
{
    enum Kind { Start, Complete } kind;
    int difficulty;
    // Read for Complete steps only; a Start step leaves it at 0.
    int stars;
};

struct RecordingCase
{
    // Doubles as the suffix of the generated test name, so it must be unique and hold only
    // characters GoogleTest accepts there.
    const char *name;
    std::vector<Step> steps;
    int started;
    int finished;
    // Best stars expected in each column at the end, not the stars of the last step.
    int beginner, intermediate, advanced;
    // Answers at difficulty 1 (beginner) and 2 (intermediate).
    bool completedAtBeginner, completedAtIntermediate;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordingCase; failures then show the name instead of raw bytes.
void PrintTo(const RecordingCase &c, std::ostream *os) { *os << c.name; }

// The fixture is already a GoogleTest test class, so only the parameter interface is added to it.
class Recording : public CompletionStore, public ::testing::WithParamInterface<RecordingCase>
{
};

TEST_P(Recording, LessonRowStarsAndAnswers)
{
    const RecordingCase &c = GetParam();
    const int lesson = 12;
    for (const Step &step : c.steps) {
        // The recording calls take no difficulty; they use the current one, which the fixture
        // supplies from this member. It must therefore be set before each call.
        difficulty = step.difficulty;
        ASSERT_TRUE(step.kind == Step::Start ? GameScore::setLessonStarted(lesson) : GameScore::setLessonComplete(lesson, step.stars));
    }
    const SQLRow stored = row(QStringLiteral("lesson_complete"), "lesson_id", lesson);
    // Without this check a missing row would pass for zeros, since toInt() of an absent value is
    // 0.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.value("started_count").toInt(), c.started);
    EXPECT_EQ(stored.value("finished_count").toInt(), c.finished);
    EXPECT_EQ(stored.value("stars_beginner").toInt(), c.beginner);
    EXPECT_EQ(stored.value("stars_intermediate").toInt(), c.intermediate);
    EXPECT_EQ(stored.value("stars_advanced").toInt(), c.advanced);

    // Difficulties 0 and 1 share the beginner column, so both must return the same stars.
    EXPECT_EQ(GameScore::getStarsForLesson(lesson, 0), c.beginner);
    EXPECT_EQ(GameScore::getStarsForLesson(lesson, 1), c.beginner);
    EXPECT_EQ(GameScore::getStarsForLesson(lesson, 2), c.intermediate);
    EXPECT_EQ(GameScore::getStarsForLesson(lesson, 3), c.advanced);
    // The call without a difficulty follows the current one. The steps may have left another value
    // here, so it is set to 2 first.
    difficulty = 2;
    EXPECT_EQ(GameScore::getStarsForLesson(lesson), c.intermediate) << "the current difficulty";

    // Through the caches as recording left them, then from the database alone.
    for (bool fresh : {false, true}) {
        // The first pass can be answered by what recording put in the caches; emptying them makes
        // the second pass prove that the stored row gives the same answers.
        if (fresh)
            emptyCaches();
        EXPECT_EQ(GameScore::isLessonCompleted(lesson, 0), c.completedAtBeginner) << "fresh " << fresh;
        EXPECT_EQ(GameScore::isLessonCompleted(lesson, 1), c.completedAtBeginner) << "fresh " << fresh;
        EXPECT_EQ(GameScore::isLessonCompleted(lesson, 2), c.completedAtIntermediate) << "fresh " << fresh;
        EXPECT_FALSE(GameScore::isLessonCompleted(lesson, LanguageTable::kSpanish, 2)) << "another language";
    }
    EXPECT_EQ(GameScore::isDatabaseLessonCompleted(lesson, LanguageTable::kGerman, 2), c.completedAtIntermediate);
}

// In the beginner case 1, 3 and 2 stars arrive at difficulties 0, 1 and 0: one column, best 3,
// finished 3. Starts alone create a row but complete nothing. Two stars at advanced leave beginner
// and intermediate uncompleted, so a harder level does not count for the easier ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, Recording,
    ::testing::Values(
        RecordingCase{"TwoStarsThenOneAtIntermediate",
                      {{Step::Complete, 2, 2}, {Step::Complete, 2, 1}}, 0, 2, 0, 2, 0, false, true},
        RecordingCase{"BetterStarsReplaceWorse", {{Step::Complete, 2, 1}, {Step::Complete, 2, 3}}, 0, 2, 0, 3, 0, false, true},
        RecordingCase{"DifficultiesZeroAndOneBothBeginner",
                      {{Step::Complete, 0, 1}, {Step::Complete, 1, 3}, {Step::Complete, 0, 2}}, 0, 3, 3, 0, 0, true, false},
        RecordingCase{"StartedOnly", {{Step::Start, 2, 0}, {Step::Start, 2, 0}}, 2, 0, 0, 0, 0, false, false},
        RecordingCase{"StartedThenCompletedAtAdvanced", {{Step::Start, 3, 0}, {Step::Complete, 3, 2}}, 1, 1, 0, 0, 2, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CompletionStore, VocabularyRecordingKeepsTheBestStarsOfAllDifficulties)
{
    const int vocabulary = 5;
    // The start creates the row, so the completions below take the update path.
    ASSERT_TRUE(GameScore::setVocabularyStarted(vocabulary));
    EXPECT_FALSE(GameScore::isVocabularyCompleted(vocabulary)) << "started only";
    EXPECT_EQ(GameScore::getStarsForVocabulary(vocabulary), 0);

    // The best is taken over all difficulties: 1 at beginner, 2 at advanced and 3 at intermediate
    // raise it to 1, 2 and 3. The last step brings a single star at intermediate and leaves it at
    // 3.
    const struct
    {
        int difficulty, stars, best;
    } steps[] = {{1, 1, 1}, {3, 2, 2}, {2, 3, 3}, {2, 1, 3}};
    // Capturing begins after the start has made the row, so what is logged from here on comes from
    // the completions.
    LogCapture log;
    for (const auto &step : steps) {
        difficulty = step.difficulty;
        ASSERT_TRUE(GameScore::setVocabularyComplete(vocabulary, step.stars));
        EXPECT_EQ(GameScore::getStarsForVocabulary(vocabulary), step.best) << "difficulty " << step.difficulty;
    }
    const SQLRow stored = row(QStringLiteral("vocabulary_completed"), "vocabulary_id", vocabulary);
    EXPECT_EQ(stored.value("started_count").toInt(), 1);
    EXPECT_EQ(stored.value("finished_count").toInt(), 4);
    // Each difficulty keeps its own best: the later single star at intermediate does not replace
    // the 3 there.
    EXPECT_EQ(QStringList({stored.value("stars_beginner"), stored.value("stars_intermediate"), stored.value("stars_advanced")}),
              QStringList({"1", "3", "2"}));
    EXPECT_TRUE(GameScore::isVocabularyCompleted(vocabulary));
    EXPECT_TRUE(GameScore::isVocabularyCompleted(vocabulary, LanguageTable::kGerman));
    EXPECT_FALSE(GameScore::isVocabularyCompleted(vocabulary, LanguageTable::kSpanish));
    EXPECT_FALSE(log.contains(QStringLiteral("querylist"))) << "the row existed: no insert";

    // A completion without a start inserts the row (and logs the insert).
    ASSERT_TRUE(GameScore::setVocabularyComplete(7, 2));
    EXPECT_TRUE(log.contains(QStringLiteral("querylist: ()")));
    EXPECT_TRUE(log.contains(QStringLiteral("query: INSERT INTO vocabulary_completed")));
    // A row inserted by a completion does not pretend there was a start.
    EXPECT_EQ(row(QStringLiteral("vocabulary_completed"), "vocabulary_id", 7).value("started_count"), QStringLiteral("0"));

    // The same vocabulary learnt in another target language is a row of its own; the first stays.
    MultiLang::setTargetLanguage(LanguageTable::kSpanish);
    ASSERT_TRUE(GameScore::setVocabularyComplete(vocabulary, 1));
    const SQLRow spanish = row(QStringLiteral("vocabulary_completed"), "vocabulary_id", vocabulary, LanguageTable::kSpanish);
    EXPECT_EQ(spanish.value("finished_count").toInt(), 1);
    // The star lands in the intermediate column because the last step of the loop left the
    // difficulty at 2.
    EXPECT_EQ(spanish.value("stars_intermediate").toInt(), 1);
    EXPECT_EQ(row(QStringLiteral("vocabulary_completed"), "vocabulary_id", vocabulary).value("finished_count").toInt(), 4);
}

// ---- A write that fails is reported and never counted ----

TEST_F(CompletionStore, AFailedWriteIsLoggedWithItsTableAndNotCounted)
{
    // The two cases cover both ways a recording writes: a new row when none exists and an update
    // when one does.
    const struct
    {
        const char *name;
        const char *trigger; // the statement kind refused
        bool rowExists;
    } cases[] = {{"insert refused", "INSERT", false}, {"update refused", "UPDATE", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM lesson_complete")));
        // The DELETE goes straight to the database, so the caches would still hold the answers of
        // the previous round.
        emptyCaches();
        if (c.rowExists) {
            // Stores a row with no completion, which turns the writes under test into updates.
            ASSERT_TRUE(GameScore::setLessonStarted(11));
        }
        // Puts 0/5 in the cache before the failure, so the same question further down shows
        // whether a refused write changed the cached text.
        EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("0/5"));
        // RAISE(ABORT) makes the matching statement fail and undoes its changes. The trigger is
        // created after the row above, so only the writes under test meet it.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON lesson_complete BEGIN "
                                                                 "SELECT RAISE(ABORT, 'refused'); END")
                                                      .arg(QLatin1String(c.trigger))));
        LogCapture log;
        EXPECT_FALSE(GameScore::setLessonComplete(11, 3));
        EXPECT_FALSE(GameScore::setLessonStarted(11));
        EXPECT_TRUE(log.contains(QStringLiteral("lesson_complete: the completion of lesson 11")));
        EXPECT_TRUE(log.contains(QStringLiteral("lesson_complete: the start of lesson 11")));
        EXPECT_FALSE(GameScore::isLessonCompleted(11, 2)) << "not cached as completed";
        EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("0/5"));
        EXPECT_EQ(GameScore::getStarsForLesson(11), 0);
        // The next round creates a trigger of the same name and needs to write its own row, so
        // this one has to go first.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TRIGGER refuse")));
    }
    // A difficulty without a star column stores nothing.
    difficulty = 4;
    LogCapture log;
    EXPECT_FALSE(GameScore::setLessonComplete(12, 3));
    // Lesson 12 was not recorded earlier in this test, so an empty result shows that not even a
    // row without stars was written.
    EXPECT_TRUE(row(QStringLiteral("lesson_complete"), "lesson_id", 12).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("difficulty 4 has no stars")));
}

// ---- The category's completion ----

struct CategoryCase
{
    const char *name;
    int category;
    std::vector<int> lessonsDone; // at difficulty 2
    std::vector<int> vocabulariesDone;
    std::vector<std::pair<int, std::vector<int>>> recorded; // conversation, lines
    bool periodic;
    // Units done over units in the category. Category 1 has three lessons, one vocabulary and one
    // conversation, hence a total of 5.
    const char *completion;
    // Not the same as done equalling total: with its lessons done category 1 is completed at 3/5.
    bool completed;
};
void PrintTo(const CategoryCase &c, std::ostream *os) { *os << c.name; }

// Every case gets its own fixture instance, so the recordings of one case are set up separately
// from the next.
class CategoryCompletion : public CompletionStore, public ::testing::WithParamInterface<CategoryCase>
{
};

TEST_P(CategoryCompletion, TextAndCompletedFlag)
{
    const CategoryCase &c = GetParam();
    // Lessons are recorded at the fixture's initial difficulty of 2, which matters for the last
    // check of the test.
    for (int lesson : c.lessonsDone)
        ASSERT_TRUE(GameScore::setLessonComplete(lesson, 2));
    for (int vocabulary : c.vocabulariesDone)
        ASSERT_TRUE(GameScore::setVocabularyComplete(vocabulary, 1));
    for (const auto &[conversation, lines] : c.recorded)
        recordLines(conversation, QList<int>(lines.begin(), lines.end()));
    // Switched on only after the recordings, so it affects just the questions below.
    periodicLessonRuns = c.periodic;

    EXPECT_EQ(GameScore::getDatabaseCompletionOfCategory(c.category), QString::fromLatin1(c.completion));
    EXPECT_EQ(GameScore::isCategoryCompleted(c.category), c.completed);
    // The cache computes the same text on a miss.
    CacheManager::sharedManager().invalidateCategoryCompletionCache();
    EXPECT_EQ(GameScore::completionOfCategory(c.category), QString::fromLatin1(c.completion));
    // At another difficulty the lessons are not done.
    difficulty = 3;
    // Lesson completion is kept per difficulty, so the same recordings no longer complete the
    // category at 3, not even where they did at 2.
    EXPECT_FALSE(GameScore::isCategoryCompleted(c.category));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryCompletion,
    ::testing::Values(
        CategoryCase{"TwoOfFiveLessonsAndTheVocabulary", 90, {901, 903}, {90}, {}, false, "3/7", false},
        CategoryCase{"EveryLessonButNoConversation", 1, {11, 12, 13}, {}, {}, false, "3/5", true},
        CategoryCase{"ConversationWithEveryLineRecorded", 90, {}, {}, {{90, {9001, 9002, 9003, 9004, 9005}}}, false, "1/7", false},
        CategoryCase{"ConversationWithALineMissing", 1, {}, {}, {{1, {101, 102, 103, 104, 105, 106}}}, false, "0/5", false},
        CategoryCase{"OtherCategoriesDoNotCount", 1, {21, 51}, {2}, {{5, {501, 502, 503, 504, 505, 506}}}, false, "0/5", false},
        CategoryCase{"WhileAPeriodicLessonRuns", 1, {11, 12, 13}, {1}, {}, true, "4/5", false},
        CategoryCase{"NoLessons", 99, {}, {99}, {}, false, "0/0", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CompletionStore, CompletingUpdatesTheCachesAtOnce)
{
    CacheManager &cache = CacheManager::sharedManager();
    // Read once: both answers are cached.
    EXPECT_FALSE(GameScore::isLessonCompleted(11, 2));
    // These reads matter: with the negative answers already cached, the checks below fail unless
    // recording refreshes the caches.
    EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("0/5"));

    ASSERT_TRUE(GameScore::setLessonComplete(11, 1));
    EXPECT_TRUE(GameScore::isLessonCompleted(11, 2));
    EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("1/5"));
    // Asks the cache directly by category, language and difficulty, showing that the entry for
    // exactly this combination was brought up to date.
    EXPECT_EQ(cache.getCompletionOfCategory(1, LanguageTable::kGerman, 2), QStringLiteral("1/5"));

    ASSERT_TRUE(GameScore::setVocabularyComplete(1, 3));
    EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("2/5"));

    // Difficulties 0 and 1 are one level in the caches too.
    difficulty = 1;
    EXPECT_FALSE(GameScore::isLessonCompleted(12, 0));
    // Lesson 11 was completed at difficulty 2 and does not count here; the 1 is the vocabulary,
    // which counts at every difficulty.
    EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("1/5"));
    difficulty = 0;
    // Recorded at 0 but read at 1 below, where the text goes from 1/5 to 2/5. Separate cache
    // entries for the two would leave the old answer standing.
    ASSERT_TRUE(GameScore::setLessonComplete(12, 2));
    EXPECT_TRUE(GameScore::isLessonCompleted(12, 1));
    difficulty = 1;
    EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("2/5"));

    // Something written behind the store's back shows once the caches are emptied (as a sync does).
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("UPDATE lesson_complete SET finished_count = 0")));
    // Still true, because the cached answer is used and the direct UPDATE did not touch it.
    EXPECT_TRUE(GameScore::isLessonCompleted(12, 1));
    emptyCaches();
    // The UPDATE left the stars in place, so completion depends on finished_count and not on
    // having stars.
    EXPECT_FALSE(GameScore::isLessonCompleted(12, 1));
    // Only lesson rows were reset, so the vocabulary still gives 1.
    EXPECT_EQ(GameScore::completionOfCategory(1), QStringLiteral("1/5"));
}

// ---- Other questions ----

TEST_F(CompletionStore, ConversationLinesRecordedAndInTheContent)
{
    recordLines(1, {101, 102, 103});
    recordLines(90, {9001, 9002, 9003, 9004, 9005, 9001, 9002});
    recordLines(1, {101}, LanguageTable::kSpanish);
    const struct
    {
        int conversation;
        int language;
        int recorded, total;
    } cases[] = {{1, LanguageTable::kGerman, 3, 7}, {1, LanguageTable::kSpanish, 1, 7}, {90, LanguageTable::kGerman, 7, 5}, {5, LanguageTable::kGerman, 0, 6}, {99, LanguageTable::kGerman, 0, 0},
                 {1, 6, 0, 0} /* no such language */};
    for (const auto &c : cases) {
        EXPECT_EQ(GameScore::getRecordedItemsCountForConversation(c.conversation, c.language), c.recorded) << c.conversation << "/" << c.language;
        EXPECT_EQ(GameScore::getTotalItemsCountForConversation(c.conversation, c.language), c.total) << c.conversation << "/" << c.language;
    }
    // Without a language the current target language is used: 3 is the German count, not the
    // Spanish 1.
    EXPECT_EQ(GameScore::getRecordedItemsCountForConversation(1), 3);
    EXPECT_EQ(GameScore::getTotalItemsCountForConversation(1), 7);
    EXPECT_FALSE(GameScore::isConversationCompleteRecorded(1));
    // More rows than lines, 7 against 5, does not keep the conversation from being complete.
    EXPECT_TRUE(GameScore::isConversationCompleteRecorded(90));
    // Here both counts are 0, so equal counts are not enough: a conversation without lines is not
    // complete.
    EXPECT_FALSE(GameScore::isConversationCompleteRecorded(99)) << "not in the content";
    MultiLang::setTargetLanguage(LanguageTable::kSpanish);
    // All the lines of conversation 90 were recorded in German, and the answer follows the target
    // language just set.
    EXPECT_FALSE(GameScore::isConversationCompleteRecorded(90));
}

TEST_F(CompletionStore, DailyLessonsByKeyAndLanguage)
{
    const struct
    {
        int language;
        const char *date;
        int finished;
    } rows[] = {{LanguageTable::kGerman, "2026-3-5", 1}, {LanguageTable::kSpanish, "2026-3-6", 2}, {LanguageTable::kGerman, "2026-3-7", 0}};
    for (const auto &r : rows)
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (?, ?, ?)"),
             {r.language, QString::fromLatin1(r.date), r.finished}}));
    // Dates are matched as exact text, so the padded 2026-03-05 does not find 2026-3-5. The entry
    // with quotes is compared as one odd date and matches no row.
    const struct
    {
        const char *date;
        int language;
        bool completed;
    } cases[] = {{"2026-3-5", LanguageTable::kGerman, true},  {"2026-3-5", LanguageTable::kSpanish, false}, {"2026-3-6", LanguageTable::kSpanish, true},
                 {"2026-3-7", LanguageTable::kGerman, true} /* a row counts */, {"2026-03-05", LanguageTable::kGerman, false}, {"2026-3-5' OR '1'='1", LanguageTable::kSpanish, false}};
    for (const auto &c : cases)
        EXPECT_EQ(GameScore::isDailyLessonCompleted(QString::fromLatin1(c.date), c.language), c.completed) << c.date << "/" << c.language;
    EXPECT_TRUE(GameScore::isDailyLessonCompleted(QStringLiteral("2026-3-5")));
    // This date is stored for Spanish only, while the call without a language asks for German.
    EXPECT_FALSE(GameScore::isDailyLessonCompleted(QStringLiteral("2026-3-6")));
}

TEST_F(CompletionStore, LessonsCategoryAndEveryStoredUnit)
{
    // The category is looked up in the content, not worked out from the id: 99 gives 0, where
    // dividing by ten would give 9.
    const std::pair<int, int> categories[] = {{11, 1}, {13, 1}, {53, 5}, {905, 90}, {99, 0} /* not in the content */, {-1, 0}};
    for (const auto &[lesson, category] : categories)
        EXPECT_EQ(GameScore::getCategoryForLesson(lesson), category) << lesson;

    EXPECT_EQ(GameScore::getCompletedLearningUnitsCount(), 0);
    ASSERT_TRUE(GameScore::setLessonStarted(11));        // started only
    ASSERT_TRUE(GameScore::setLessonComplete(12, 2));
    ASSERT_TRUE(GameScore::setVocabularyStarted(1));
    MultiLang::setTargetLanguage(LanguageTable::kSpanish);
    ASSERT_TRUE(GameScore::setLessonComplete(12, 2));     // another language: another row
    for (const char *table : {"daily_lessons_completed", "weekly_lessons_completed"})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO %1 (target_language_id, date, finished_count) VALUES (?, '2026-1', 1)").arg(QLatin1String(table)),
             {LanguageTable::kGerman}}));
    // The count is of rows, whatever their language and whether finished or only started: lesson
    // 11, lesson 12 in two languages, vocabulary 1, one daily and one weekly lesson make 6.
    EXPECT_EQ(GameScore::getCompletedLearningUnitsCount(), 6);

    // A lesson the content does not have is still recorded; its category is 0.
    ASSERT_TRUE(GameScore::setLessonComplete(99, 3));
    EXPECT_EQ(GameScore::getStarsForLesson(99), 3);
    EXPECT_EQ(GameScore::getCompletedLearningUnitsCount(), 7);
}

TEST_F(CompletionStore, TheCategoryCompleteScreenIsRememberedPerCategory)
{
    EXPECT_FALSE(GameScore::isShownCategoryCompleted(3));
    GameScore::setShownCategoryCompleted(3);
    EXPECT_TRUE(GameScore::isShownCategoryCompleted(3));
    EXPECT_FALSE(GameScore::isShownCategoryCompleted(4));
    // The key is the bare category number, so any other setting stored under such a number would
    // clash with it.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(QStringLiteral("3")), QStringLiteral("YES"));
    // A stored value is not enough; NO reads as not shown, just like a missing key.
    kit::UserDefaults::standard().setString(QStringLiteral("NO"), QStringLiteral("4"));
    EXPECT_FALSE(GameScore::isShownCategoryCompleted(4));
}

TEST_F(CompletionStore, NameTables)
{
    const std::pair<int, const char *> states[] = {{-1, nullptr}, {0, "notShown"}, {1, "accepted"}, {2, "declined"}, {3, nullptr}};
    for (const auto &[state, name] : states) {
        const QString value = GameScore::getNotificationsAlertStateValue(state);
        // Checked apart from the text because QString treats a null and an empty string as equal;
        // states outside 0 to 2 must give null.
        EXPECT_EQ(value.isNull(), name == nullptr) << state;
        if (name) {
            EXPECT_EQ(value, QString::fromLatin1(name));
        }
    }
    // Inside the range the result is the step plus 13, so 15 gives 28 and 22 gives 35. The
    // neighbours 14 and 23 give -1, and so does 28, which is itself a result.
    const std::pair<int, int> skips[] = {{14, -1}, {15, 28}, {18, 31}, {22, 35}, {23, -1}, {28, -1}, {0, -1}, {-15, -1}};
    for (const auto &[step, skip] : skips)
        EXPECT_EQ(GameScore::getABCounterStepSkipForABCounterStep(step), skip) << step;

    // The bots by the mother language's words, capitalised.
    const std::pair<int, const char *> bots[] = {{0, ""}, {1, "Friend"}, {2, "Waiter"}, {3, "Neighbour"}, {4, ""}, {-1, ""}};
    for (const auto &[bot, name] : bots) {
        const QString value = GameScore::getNameForChatBotWithId(bot);
        EXPECT_EQ(value, QString::fromUtf8(name)) << bot;
        // Unknown bots give an empty string that is not null, unlike the alert states above. The
        // comparison before this cannot tell the two apart.
        EXPECT_FALSE(value.isNull()) << bot;
    }
    // The names follow the mother language at the time of the call, so the same ids now give
    // German words.
    MultiLang::setMotherLanguage(LanguageTable::kGerman);
    EXPECT_EQ(GameScore::getNameForChatBotWithId(1), QStringLiteral("Freund"));
    EXPECT_EQ(GameScore::getNameForChatBotWithId(2), QStringLiteral("Kellner"));
}

} // namespace
