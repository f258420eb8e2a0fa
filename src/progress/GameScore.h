#pragma once

#include "store/ZivSQLiteHelper.h" // SQLRows

#include <QString>

// The completion store's class operations. So far: the names of the first-run screens and intro
// pages that the installation analytics record, the A/B counter steps they report with their
// names, the names of where a bug report was made, and the look-ups of lessons, completed periodic
// lessons and recorded conversations that the time spent reads.
class GameScore
{
public:
    GameScore() = delete;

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
    // Where the exercise of a bug report ran: 0 "lesson", 1 "tutorial", 2 "dailyLesson",
    // 3 "weeklyLesson", 4 "dialogue", 5 "vocabulary"; null for any other value.
    static QString getNameForReportOrigin(int origin);
};
