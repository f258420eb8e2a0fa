#include "progress/GameScore.h"

#include <array>

namespace {

// Tutorial screen, its name and its A/B counter step. Screen 5 has a step but no name of its own.
struct TutorialScreen
{
    const char *name;
    int step;
};

constexpr std::array<TutorialScreen, 10> kTutorialScreens = {{
    {"ChooseLanguage", 0},
    {"DialogueView", 15},
    {"DialogueFirstDescription", 16},
    {"DialoguePlay", 17},
    {"DialogueSecondDescription", 18},
    {nullptr, 25},
    {"LastPage", 26},
    {"LessonCompleteBrain", 23},
    {"LessonComplete", 24},
    {"Complete", 27},
}};

// Page 9 has no name of its own.
constexpr std::array<const char *, 12> kIntroPages = {
    "IntroPageWordsFirst",       "IntroPageWordsSecond",     "IntroPageCardsFirst", "IntroPageCardsSecond",
    "IntroPageCardsThird",       "IntroPageCategoriesFirst", "IntroPageCategoriesSecond", "IntroPageCategoriesThird",
    "IntroPageAlert",            nullptr,                    "IntroPageLast",       "Complete",
};

// The A/B counter steps 0 to 35 by number; 12 and 25 have no name.
constexpr std::array<const char *, 36> kABCounterSteps = {
    "startChooseLanguage",
    "login",
    "signup",
    "introWordsFirst",
    "introWordsSecond",
    "introCardsFirst",
    "introCardsSecond",
    "introCardsThird",
    "introCategoriesFirst",
    "introCategoriesSecond",
    "introCategoriesThird",
    "introAlert",
    nullptr,
    "introLast",
    "introComplete",
    "tutorialConversationView",
    "tutorialConversationFirst",
    "tutorialConversationPlay",
    "tutorialConversationSecond",
    "tutorialQuizD",
    "tutorialQuizF",
    "tutorialQuizT1",
    "tutorialQuizQ",
    "tutorialCompleteBrain",
    "tutorialComplete",
    nullptr,
    "tutorialLast",
    "mainScreen",
    "tutorialConversationView_skip_origin",
    "tutorialConversationFirst_skip_origin",
    "tutorialConversationPlay_skip_origin",
    "tutorialConversationSecond_skip_origin",
    "tutorialQuizD_skip_origin",
    "tutorialQuizF_skip_origin",
    "tutorialQuizT1_skip_origin",
    "tutorialQuizQ_skip_origin",
};

constexpr std::array<const char *, 6> kReportOrigins = {
    "lesson", "tutorial", "dailyLesson", "weeklyLesson", "dialogue", "vocabulary",
};

template <std::size_t N>
bool inRange(int index)
{
    return index >= 0 && std::size_t(index) < N;
}

} // namespace

QString GameScore::getNameForTutorialScreen(int screen)
{
    if (!inRange<kTutorialScreens.size()>(screen) || !kTutorialScreens[std::size_t(screen)].name)
        return QString();
    return QString::fromLatin1(kTutorialScreens[std::size_t(screen)].name);
}

int GameScore::getABCounterStepForTutorialScreen(int screen)
{
    return inRange<kTutorialScreens.size()>(screen) ? kTutorialScreens[std::size_t(screen)].step : -1;
}

QString GameScore::getNameForIntroPage(int page)
{
    if (!inRange<kIntroPages.size()>(page) || !kIntroPages[std::size_t(page)])
        return QString();
    return QString::fromLatin1(kIntroPages[std::size_t(page)]);
}

int GameScore::getABCounterStepForIntroPage(int page)
{
    return inRange<kIntroPages.size()>(page) ? page + 3 : -1;
}

QString GameScore::getNameForABCounterStep(int step)
{
    if (!inRange<kABCounterSteps.size()>(step) || !kABCounterSteps[std::size_t(step)])
        return QString();
    return QString::fromLatin1(kABCounterSteps[std::size_t(step)]);
}

QString GameScore::getNameForReportOrigin(int origin)
{
    return inRange<kReportOrigins.size()>(origin) ? QString::fromLatin1(kReportOrigins[std::size_t(origin)]) : QString();
}
