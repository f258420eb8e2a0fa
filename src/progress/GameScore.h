#pragma once

#include "store/ZivSQLiteHelper.h" // SQLRows

#include <QString>
#include <functional>

// The completion store: records the start and the completion of lessons and vocabularies in the
// user tables lesson_complete and vocabulary_completed, answers whether a lesson, vocabulary,
// conversation or daily lesson is done and with how many stars, computes a category's completion
// ("completed/all" of its lessons, conversations and vocabulary), and holds the small name tables
// the analytics, the A/B counter and bug reports send. Class operations only; main thread. The
// lesson and category answers go through CacheManager's caches, which recording keeps up to date.
//
// Difficulties: 0 and 1 are both beginner (column "stars_beginner"), 2 intermediate, 3 advanced;
// the best stars of each difficulty never fall.
class GameScore
{
public:
    GameScore() = delete;

    // What the store reads of the screens above it; the composition root fills it. Unset: the
    // difficulty is 0 (beginner) and no periodic lesson runs.
    struct Services
    {
        std::function<int()> difficultyLevel;  // the current profile's difficulty
        std::function<bool()> isPeriodicLesson; // a daily or weekly lesson is running
    };
    static void setServices(Services services);
    static Services services();
    static int currentDifficultyLevel();
    static bool isPeriodicLessonRunning();

    // ---- Recording (current target language and difficulty) ----

    // Started count + 1 of the unit, its row made when missing. False (and a log line naming the
    // table) when the row could not be written.
    static bool setLessonStarted(int lesson);
    static bool setVocabularyStarted(int vocabulary);
    // Finished count + 1 and the best stars of the current difficulty kept (the larger of the stored
    // and the new ones). Only a stored completion marks the lesson completed in the cache; the
    // category's cached completion is read again in every case. False (logged) when not stored.
    static bool setLessonComplete(int lesson, int stars);
    // The same on vocabulary_completed; then the cached completion of the category (the
    // vocabulary's id) is read again.
    static bool setVocabularyComplete(int vocabulary, int stars);
    // Remembers that the category-complete screen was shown for the category (user default named
    // by the category id, "YES").
    static void setShownCategoryCompleted(int category);

    // ---- Questions ----

    // Through the completed-lessons cache; the first form in the current language.
    static bool isLessonCompleted(int lesson, int difficulty);
    static bool isLessonCompleted(int lesson, int language, int difficulty);
    // The database answer behind the cache: finished at least once with stars at that difficulty.
    static bool isDatabaseLessonCompleted(int lesson, int language, int difficulty);
    // Finished at least once, at any difficulty; the first form in the current language.
    static bool isVocabularyCompleted(int vocabulary);
    static bool isVocabularyCompleted(int vocabulary, int language);
    // Whether the daily lesson of the key ("y-M-d") has a completion row; the first form in the
    // current language.
    static bool isDailyLessonCompleted(const QString &date);
    static bool isDailyLessonCompleted(const QString &date, int language);
    // Every line of the conversation is recorded in the current language (a conversation the
    // content does not have is never complete).
    static bool isConversationCompleteRecorded(int conversation);
    // Recorded lines of the conversation; the first form in the current language.
    static int getRecordedItemsCountForConversation(int conversation);
    static int getRecordedItemsCountForConversation(int conversation, int language);
    // Lines of the conversation in the content; 0 for one it does not have.
    static int getTotalItemsCountForConversation(int conversation);
    static int getTotalItemsCountForConversation(int conversation, int language);
    // Best stars of the lesson at the current or a given difficulty in the current language; 0
    // without a row or for a difficulty outside 0-3.
    static int getStarsForLesson(int lesson);
    static int getStarsForLesson(int lesson, int difficulty);
    // Best stars of the vocabulary over all difficulties; 0 without a row.
    static int getStarsForVocabulary(int vocabulary);
    // The content rows ("id", "category_id", ...) of the category's lessons completed at the
    // current difficulty, conversations with every line recorded, vocabularies completed.
    static SQLRows getCompletedLessonsOfCategory(int category);
    static SQLRows getCompleteRecordedConversationsOfCategory(int category);
    static SQLRows getCompletedVocabulariesOfCategory(int category);
    // "done/all" of the category's lessons, conversations and vocabularies (e.g. "3/7").
    static QString getDatabaseCompletionOfCategory(int category);
    // The same through the category-completion cache, for the current language and difficulty.
    static QString completionOfCategory(int category);
    // Every lesson of the category completed at the current difficulty; NO for a category without
    // lessons and while a periodic lesson runs.
    static bool isCategoryCompleted(int category);
    static bool isShownCategoryCompleted(int category);
    // The lesson's category (content database); 0 for a lesson the content does not have.
    static int getCategoryForLesson(int lesson);
    // Rows of lesson_complete, vocabulary_completed and both periodic completion tables together,
    // every language, started-only rows included.
    static int getCompletedLearningUnitsCount();

    // Kinds of periodic lesson.
    enum PeriodicLessonType : int { DailyLesson = 0, WeeklyLesson = 1 };

    // The lesson's 0-based place among its category's lessons by id (content database); 0 for a
    // lesson the content does not have.
    static int getIndexInCategoryOfLesson(int lesson);
    // Rows "id", "date" of the completed daily or weekly lessons: of every language, or of one.
    // No rows for another type.
    static SQLRows getCompletedPeriodicLessonsWithType(int type);
    static SQLRows getCompletedPeriodicLessonsWithType(int type, int language);
    // One row per conversation with recorded lines in the current target language, or in the one
    // given: "dialogue_id", "category_id" and "items" (how many of its lines are recorded). Lines
    // the content does not have count nowhere.
    static SQLRows getRecordedConversations();
    static SQLRows getRecordedConversationsByLanguage(int language);

    // Tutorial screens 0-4 and 6-9 ("ChooseLanguage" ... "Complete"); null for any other screen.
    static QString getNameForTutorialScreen(int screen);
    // The A/B counter step of a tutorial screen (0, 15-18, 25, 26, 23, 24, 27 for screens 0-9);
    // -1 for any other screen.
    static int getABCounterStepForTutorialScreen(int screen);
    // Intro pages 0-8, 10 and 11 ("IntroPageWordsFirst" ... "Complete"); null for any other page.
    static QString getNameForIntroPage(int page);
    // The A/B counter step of an intro page 0-11: the page + 3; -1 for any other page.
    static int getABCounterStepForIntroPage(int page);
    // The name a first-run step is counted under on the server ("startChooseLanguage" ...
    // "mainScreen", the skip twins "..._skip_origin"); null for a step without a name.
    static QString getNameForABCounterStep(int step);
    // The push-permission state for the installation analytics: 0 "notShown", 1 "accepted",
    // 2 "declined"; null for any other value.
    static QString getNotificationsAlertStateValue(int state);
    // Chatbots 1, 2 and 3 are named by the mother-language words 1311, 123 and 1054, with a
    // capital first letter; any other bot has the empty name.
    static QString getNameForChatBotWithId(int bot);
    // The "_skip_origin" twin of a tutorial step: steps 15-22 give the step + 13; -1 otherwise.
    static int getABCounterStepSkipForABCounterStep(int step);
    // Where the exercise of a bug report ran: 0 "lesson", 1 "tutorial", 2 "dailyLesson",
    // 3 "weeklyLesson", 4 "dialogue", 5 "vocabulary"; null for any other value.
    static QString getNameForReportOrigin(int origin);
};
