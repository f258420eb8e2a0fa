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
