/*
 * Carries out a change of target language and its follow-up work. The periodic lessons are reached
 * through callbacks that the start-up has to register first; until then, clearing them does
 * nothing but log a warning, and today's lesson counts as not completed.
 */
#include "settings/TargetLanguageSwitch.h"

#include "server/TimeSpentManager.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include <QMutex>

namespace TargetLanguageSwitch {
namespace {

QMutex gLock;
PeriodicLessons gLessons;

// Returns a copy taken under the lock, so the callbacks run after it is released and may call back
// into this namespace without deadlocking.
PeriodicLessons lessons()
{
    QMutexLocker lock(&gLock);
    return gLessons;
}

} // namespace

void setPeriodicLessons(PeriodicLessons lessons)
{
    QMutexLocker lock(&gLock);
    gLessons = std::move(lessons);
}

void clearPeriodicLessonTables()
{
    if (const auto clear = lessons().clearTables)
        clear();
    else
        qWarning("SETTINGS: no periodic lessons to clear: the start-up did not connect them");
}

bool isTodaysDailyLessonCompleted()
{
    if (const auto completed = lessons().isTodaysDailyLessonCompleted)
        return completed();
    qWarning("SETTINGS: today's daily lesson is unknown: the start-up did not connect it");
    return false;
}

void settle(qint64 before, qint64 after)
{
    // An unchanged language only refreshes the shortcut items; a changed one resets the last
    // played category to 0.
    if (before == after)
        Util::updateApplicationShortcutItems();
    else
        Util::saveLastPlayedCategoryWithId(0);
}

void switchTo(qint64 language)
{
    MultiLang::setTargetLanguage(language);
    ControllerManager::updatePhonetic();
    clearPeriodicLessonTables();
    TimeSpentManager::addDefaultTimeSpentEstimates();
}

} // namespace TargetLanguageSwitch
