#pragma once

#include <QString>

// The completion store's class operations. So far: the names of the first-run screens and intro
// pages that the installation analytics record, the A/B counter steps they report with their
// names, and the names of where a bug report was made.
class GameScore
{
public:
    GameScore() = delete;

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
