#include "progress/GameScore.h"

#include "store/MultiLang.h"
#include "store/RecordTables.h"
#include "store/ZivSQLiteHelper.h"

#include <QStringList>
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

int GameScore::getIndexInCategoryOfLesson(int lesson)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT COUNT(id) AS position FROM lesson WHERE category_id IN ( SELECT category_id FROM "
                                           "lesson WHERE id = ? ) AND id < ?"),
                            {lesson, lesson}});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("position")).toInt();
}

namespace {

// The completion table of a kind of periodic lesson; null for any other kind.
QString periodicCompletedTable(int type)
{
    switch (type) {
    case GameScore::DailyLesson:
        return RecordTables::dailyLessonCompleted().tableName();
    case GameScore::WeeklyLesson:
        return RecordTables::weeklyLessonCompleted().tableName();
    default:
        return QString();
    }
}

} // namespace

SQLRows GameScore::getCompletedPeriodicLessonsWithType(int type)
{
    const QString table = periodicCompletedTable(type);
    if (table.isNull())
        return {};
    return ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT id, date FROM %1").arg(table));
}

SQLRows GameScore::getCompletedPeriodicLessonsWithType(int type, int language)
{
    const QString table = periodicCompletedTable(type);
    if (table.isNull())
        return {};
    return ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT id, date FROM %1 WHERE target_language_id = ?").arg(table), {language}});
}

SQLRows GameScore::getRecordedConversations() { return getRecordedConversationsByLanguage(int(MultiLang::getTargetLanguage())); }

SQLRows GameScore::getRecordedConversationsByLanguage(int language)
{
    // The conversations table is per language; its tag comes from the languages table only.
    const QString tag = MultiLang::getLanguageShortDesc(language);
    if (tag.isEmpty())
        return {};
    const SQLRows recorded = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT conversation_item_id FROM %1 WHERE target_language_id = ?")
                               .arg(RecordTables::conversationItemRecorded().tableName()),
                           {language}});
    // The list is written into the statement: it can be longer than SQLite takes bound values,
    // and each entry is an integer read back from our own table, never text.
    QStringList ids;
    for (const SQLRow &row : recorded) {
        bool ok = false;
        const qint64 id = row.value(QStringLiteral("conversation_item_id")).toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    if (ids.isEmpty())
        return {};
    return ZivSQLiteHelper::readFromDBForUser(
        false, QStringLiteral("SELECT di.dialogue_id, dt.category_id, COUNT(di.dialogue_id) AS items FROM dialogue_item AS di "
                              "JOIN dialogue_%1 AS dt ON dt.id = di.dialogue_id WHERE di.id IN (%2) GROUP BY dialogue_id")
                   .arg(tag, ids.join(QLatin1Char(','))));
}
