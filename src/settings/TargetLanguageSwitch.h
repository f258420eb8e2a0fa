#pragma once

#include <QtGlobal>

#include <functional>

// Switching the target language, the same from every screen that offers it (the target drop-down,
// the quick switcher): the language is stored, the phonetic setting follows it, the stored daily
// and weekly lessons of the former language are deleted (their completion records stay) and the
// default time estimates of the new language are added, in this order. The profile, the quick
// actions and the last played category are the caller's. Main thread only.
namespace TargetLanguageSwitch {

void switchTo(qint64 language);
// After a screen that switched (or offered to switch) has finished: the same language as before
// only refreshes the quick actions; another forgets the last played category (which refreshes
// them too).
void settle(qint64 before, qint64 after);

// What the settings screens need of the periodic lessons, which stand above them (their screens
// open the settings): the start-up fills it (app/AppServices.cpp).
struct PeriodicLessons
{
    std::function<void()> clearTables;                 // deletes the stored daily and weekly lessons
    std::function<bool()> isTodaysDailyLessonCompleted; // of the current target language
};
void setPeriodicLessons(PeriodicLessons lessons);
// Unset members warn once and do nothing (false).
void clearPeriodicLessonTables();
bool isTodaysDailyLessonCompleted();

} // namespace TargetLanguageSwitch
