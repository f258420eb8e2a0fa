// The periodic-lesson popup: which panel a day or week shows, the countdown to the next daily lesson
// and what midnight does to it, the weekly tab built on a later turn, starting, cancelling and
// playing a lesson fetched from the local server, the timers of a closed popup, and screenshots.
#include "PeriodicLessonScreenTestSupport.h"
#include "support/Devices.h"

#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonCardPageView.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"

#include "kit/controls/CountdownLabel.h"
#include "kit/views/CalendarView.h"

using namespace periodicscreen;

namespace {

// The tests follow one order: set the virtual clock, write the completion rows, then open the
// popup, so that its first panel already reflects both. Helpers that use fatal assertions are
// wrapped in ASSERT_NO_FATAL_FAILURE, because a failed assertion inside a helper returns from that
// helper alone and the test would run on with a half-built popup.
class PeriodicScreen : public PeriodicScreenTest
{
protected:
    // The card of the week beginning on `monday` on the shown page of the weekly tab.
    WeeklyLessonCardView *cardOfWeek(const QDate &monday) const
    {
        // Index 1 is the middle page, the one on show while the pages are at rest.
        const auto &pages = popup_->weeklyLessonsViewController()->cardPages();
        // Before the weekly pages are cut there is no index 1 to read. The null result ends up in
        // tap(), which asserts on it, so a missing card fails the test instead of crashing it.
        if (pages.size() < 2)
            return nullptr;
        for (WeeklyLessonCardView *card : pages.at(1)->cardViews())
            if (card->firstDayDate().date() == monday)
                return card;
        return nullptr;
    }
};

// The archive the local server's daily lessons share.
const QString kArchive = QStringLiteral("/periodic/daily/2026-12-1.zip");

} // namespace

// ---- Daily tab ----------------------------------------------------------------------------------------

TEST_F(PeriodicScreen, TodayDoneCountsDownAndMidnightBringsTheStartPanelUntouched)
{
    // 23:58:30 leaves 90 seconds of the day, which the test spends as one step of 60 and one of
    // 30.
    setNow(at(2026, 12, 10, 23, 58, 30));
    completeDay(QDate(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(popup_->calendar()->selectedDate(), QDate(2026, 12, 10)) << "opening selects today";
    EXPECT_TRUE(popup_->isOnRedo());
    EXPECT_TRUE(popup_->isCountdownShown());
    EXPECT_TRUE(popup_->labelStartHeaderText()->isHidden());
    EXPECT_TRUE(popup_->countdown()->isCounting());
    // 90 s to midnight when it started; the text steps at each whole second.
    EXPECT_EQ(popup_->countdown()->text(), QStringLiteral("00  01   30"));

    // 90 seconds less 60 leaves the 30 shown, and the day has not changed yet, so the redo panel
    // must stay.
    clock_.advance(60);
    EXPECT_EQ(popup_->countdown()->text(), QStringLiteral("00  00   30"));
    EXPECT_TRUE(popup_->isOnRedo());
    // The steps now add up to 90 seconds, and open() had already moved the clock by the entrance
    // animation, so the time lies just past midnight. Nothing is tapped or selected in between:
    // the popup has to change panel and day by itself.
    clock_.advance(30);
    EXPECT_TRUE(popup_->isOnStart());
    EXPECT_FALSE(popup_->isOnRedo());
    // The start button now stands for the new day, not the one just done.
    EXPECT_EQ(popup_->calendar()->selectedDate(), QDate(2026, 12, 11));
}

TEST_F(PeriodicScreen, APastDayDoneOffersItsRedoWithoutCountdownAndReplaysIt)
{
    setNow(at(2026, 12, 10));
    // A past day is done and today is not, so the two days call for different panels and the
    // switch between them can be seen.
    completeDay(QDate(2026, 12, 3));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(popup_->isOnStart()) << "today is not done";

    // The capture starts before the day is selected, since the selection itself writes one of the
    // expected lines.
    LogCapture log;
    popup_->setCalendarSelectedDay(QDate(2026, 12, 3));
    EXPECT_TRUE(popup_->isOnRedo());
    EXPECT_FALSE(popup_->isCountdownShown());
    EXPECT_FALSE(popup_->labelStartHeaderText()->isHidden());
    EXPECT_EQ(popup_->labelStartHeaderText()->text(), text("DAILY_LESSON_READY"));
    // The logged date is local midnight expressed in UTC, so the expected text is computed and
    // depends on the machine's zone. One hour east of UTC, 3 December 00:00 reads 2026-12-02
    // 23:00:00.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("CALENDAR: PeriodicLessonViewController:calendar:didSelectDate: date: %1")
                                         .arg(QDateTime(QDate(2026, 12, 3), QTime(0, 0)).toUTC().toString("yyyy-MM-dd HH:mm:ss +0000"))));

    tap(popup_->buttonRedo());
    // An alert ends the wait as well, so a failed fetch is reported by the checks below at once
    // and not by a time-out.
    ASSERT_TRUE(settleOn(clock_, [&] { return presentedLesson() != nullptr || !kit::AlertView::visibleAlerts().empty(); }));
    // Type 0 is the daily lesson. The date key in the request carries no leading zero, 2026-12-3,
    // while the learning unit's id further down is padded to 2026-12-03; the two forms are not
    // interchangeable.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonViewController:onStartClick: type: 0, dateString: 2026-12-3")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PERIODIC LESSON: daily: PeriodicLessonViewController:onStartClick: dateString: 2026-12-3")));
    MainLessonViewController *lesson = presentedLesson();
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->getCategoryId(), -1);
    EXPECT_EQ(lesson->periodicLessonDate().date(), QDate(2026, 12, 3));
    EXPECT_EQ(popup_->startedDate().date(), QDate(2026, 12, 3));
    // The attempt: a daily lesson's log dated that day, saved and current; time counted as daily.
    auto attempt = ControllerManager::sharedManager().currentLearningUnitLog();
    ASSERT_TRUE(attempt);
    // Unit types are numbered apart from the popup's lesson types: a daily lesson is type 0 when
    // started but unit type 1 in its log, a weekly one 1 and 2.
    EXPECT_EQ(attempt->unitType(), 1);
    EXPECT_EQ(attempt->unitId(), QStringLiteral("2026-12-03"));
    EXPECT_TRUE(attempt->isSaved());
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().categoryId(), -1);
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().screenSource(), 2);
    // The loading flag has to be down once the lesson is on screen, or the popup would still count
    // as busy when the learner comes back to it.
    EXPECT_FALSE(popup_->loadingInProgress());
}

TEST_F(PeriodicScreen, TodayTappedAgainStartsItsLessonOtherDaysOnlySelect)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    kit::CalendarView *calendar = popup_->calendar();
    // The calendar's question is put to the popup directly, without a touch. The answer is true
    // for both days, and starting the lesson is a side effect of asking about the day already
    // selected. Asking does not select, which is why 10 December is still the selection below.
    EXPECT_TRUE(popup_->calendarShouldSelectDate(*calendar, QDate(2026, 12, 9)));
    EXPECT_TRUE(requestsTo(lessonRequest("2026-12-9")).isEmpty()) << "a day not yet selected is only selected";
    ASSERT_EQ(calendar->selectedDate(), QDate(2026, 12, 10));
    EXPECT_TRUE(popup_->calendarShouldSelectDate(*calendar, QDate(2026, 12, 10)));
    ASSERT_TRUE(settleOn(clock_, [&] { return presentedLesson() != nullptr; }));
    // One tap must lead to exactly one request, so a start triggered twice would show up here.
    EXPECT_EQ(requestsTo(lessonRequest("2026-12-10")).size(), 1);
}

// ---- Weekly tab -----------------------------------------------------------------------------------------

TEST_F(PeriodicScreen, TheFirstSwitchToTheWeeklyTabShowsItsContainerAtOnceAndFillsItLater)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(popup_->labelStartHeaderText()->text(), text("DAILY_LESSON_READY"));
    // The action is sent straight to the button rather than through tap(), so that the next checks
    // see the state before a later turn has built the tab.
    popup_->buttonTab(1)->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_FALSE(popup_->weeklyContainer()->isHidden()) << "at once";
    EXPECT_FALSE(popup_->isWeeklyLessonTabLoaded());
    EXPECT_EQ(popup_->selectedTab(), 0) << "until the tab is built";
    EXPECT_EQ(popup_->buttonTab(1)->backgroundColor(), PeriodicLessonViewController::defaultTabButtonColor());

    // The selected tab changes when the build has ended, which makes it the condition to wait for;
    // showWeeklyTab() relies on the same sign.
    ASSERT_TRUE(settleOn(clock_, [&] { return popup_->selectedTab() == 1; }));
    EXPECT_TRUE(popup_->isWeeklyLessonTabLoaded());
    ASSERT_TRUE(popup_->weeklyLessonsViewController());
    // The popup is the delegate of the cards, so choosing a week there reaches the code that picks
    // the panel.
    EXPECT_EQ(popup_->weeklyLessonsViewController()->delegate(), popup_.get());
    ASSERT_TRUE(popup_->calendarWeek());
    EXPECT_EQ(popup_->calendarWeek()->mode(), kit::CalendarView::Mode::Week);
    EXPECT_FALSE(popup_->calendarWeek()->isScrollEnabled());
    EXPECT_EQ(popup_->labelStartHeaderText()->text(), text("WEEKLY_LESSON_READY"));
    EXPECT_EQ(popup_->labelProgressHeaderText()->text(), text("WEEKLY_LESSON_PROGRESS"));
    EXPECT_EQ(popup_->labelWeeklyLessonInactiveText()->text(), text("WEEKLY_LESSON_ACCESS"));

    // Back and forth: built once.
    clock_.advance(0.5);
    tap(popup_->buttonTab(0));
    EXPECT_EQ(popup_->selectedTab(), 0);
    EXPECT_FALSE(popup_->calendarContainer()->isHidden());
    EXPECT_EQ(popup_->labelProgressHeaderText()->text(), text("DAILY_LESSON_PROGRESS"));
    // The pointer is kept to compare after the second switch: a rebuilt tab would bring a
    // different controller.
    WeeklyLessonsViewController *cards = popup_->weeklyLessonsViewController();
    clock_.advance(0.5);
    tap(popup_->buttonTab(1));
    EXPECT_EQ(popup_->selectedTab(), 1) << "at once the second time";
    EXPECT_EQ(popup_->weeklyLessonsViewController(), cards);
}

TEST_F(PeriodicScreen, TheCurrentWeekWithThreeDaysDoneIsLockedOnTodayAndADoneDayOffersItsRedo)
{
    setNow(at(2026, 12, 10)); // a Thursday
    // Monday 7 to Wednesday 9 December are done, so the week lacks four of its seven days and its
    // weekly lesson stays locked.
    completeDays(QDate(2026, 12, 7), 3);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWeeklyTab());
    EXPECT_TRUE(popup_->isOnWeeklyLessonInactive());
    EXPECT_FALSE(popup_->isOnStart());
    EXPECT_TRUE(popup_->labelStartHeaderText()->isHidden());
    EXPECT_EQ(popup_->calendarWeek()->selectedDate(), QDate(2026, 12, 10));
    EXPECT_FALSE(popup_->buttonWeekDailyLessonStart()->isHidden());
    EXPECT_TRUE(popup_->buttonWeekDailyLessonRedo()->isHidden());

    // The panel depends on the week and the week-day button on the day: choosing Tuesday, which is
    // done, swaps start for redo while the weekly lesson stays locked.
    popup_->setWeekCalendarSelectedDay(QDate(2026, 12, 8));
    EXPECT_TRUE(popup_->isOnWeeklyLessonInactive());
    EXPECT_TRUE(popup_->buttonWeekDailyLessonStart()->isHidden());
    EXPECT_FALSE(popup_->buttonWeekDailyLessonRedo()->isHidden());

    // The week-day button starts the selected day's daily lesson.
    tap(popup_->buttonWeekDailyLessonRedo());
    ASSERT_TRUE(settleOn(clock_, [&] { return presentedLesson() != nullptr; }));
    EXPECT_EQ(presentedLesson()->periodicLessonDate().date(), QDate(2026, 12, 8));
    // The lesson was started from the weekly tab but is logged as a daily one, unit type 1.
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog()->unitType(), 1);
}

TEST_F(PeriodicScreen, APastWeekMissingItsFourthDayPutsTheWeekCalendarOnThatDay)
{
    setNow(at(2026, 12, 10));
    // The 3 is an offset from the first day, not a date: 30 November plus 3 is Thursday 3
    // December, the one day left without a row.
    completeDays(QDate(2026, 11, 30), 7, {3});
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWeeklyTab());
    // The week of 30 November shares the four-week page with today's week, so no paging is needed
    // before the tap.
    ASSERT_NO_FATAL_FAILURE(tap(cardOfWeek(QDate(2026, 11, 30))));
    EXPECT_TRUE(popup_->isOnWeeklyLessonInactive());
    EXPECT_EQ(popup_->calendarWeek()->selectedDate(), QDate(2026, 12, 3));
    EXPECT_EQ(popup_->calendarWeek()->currentDate(), QDate(2026, 12, 3));
    EXPECT_FALSE(popup_->buttonWeekDailyLessonStart()->isHidden());
    EXPECT_TRUE(popup_->buttonWeekDailyLessonRedo()->isHidden());
}

TEST_F(PeriodicScreen, AnUnlockedWeekStartsItsWeeklyLessonAndADoneOneOffersItsRedo)
{
    setNow(at(2026, 12, 10));
    // With seven of seven days done the weekly lesson unlocks, and the start panel replaces the
    // locked one.
    completeDays(QDate(2026, 11, 30), 7);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWeeklyTab());
    ASSERT_NO_FATAL_FAILURE(tap(cardOfWeek(QDate(2026, 11, 30))));
    EXPECT_TRUE(popup_->isOnStart());
    EXPECT_EQ(popup_->labelStartHeaderText()->text(), text("WEEKLY_LESSON_READY"));

    LogCapture log;
    tap(popup_->buttonStart());
    ASSERT_TRUE(settleOn(clock_, [&] { return presentedLesson() != nullptr || !kit::AlertView::visibleAlerts().empty(); }));
    // Type 1 is the weekly lesson, whose key is year and week number: the week beginning 30
    // November 2026 is week 49.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonViewController:onStartClick: type: 1, dateString: 2026-49")));
    ASSERT_TRUE(presentedLesson());
    // A weekly lesson carries the Monday of its week as its date.
    EXPECT_EQ(presentedLesson()->periodicLessonDate().date(), QDate(2026, 11, 30));
    auto attempt = ControllerManager::sharedManager().currentLearningUnitLog();
    ASSERT_TRUE(attempt);
    EXPECT_EQ(attempt->unitType(), 2);
    EXPECT_EQ(attempt->unitId(), QStringLiteral("2026-49"));
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().categoryId(), -2);
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().screenSource(), 3);

    // Once its weekly lesson is done the week offers a redo, never with the countdown.
    completeWeek(QDate(2026, 11, 30));
    // The row was written behind the popup's back, so the popup is told to work out its panel
    // again; the argument 1 stands for the weekly type.
    popup_->updateScreenStateForCalendarType(1);
    EXPECT_TRUE(popup_->isOnRedo());
    EXPECT_FALSE(popup_->isCountdownShown());
    EXPECT_EQ(popup_->labelStartHeaderText()->text(), text("WEEKLY_LESSON_READY"));
}

// ---- Loading --------------------------------------------------------------------------------------------

TEST_F(PeriodicScreen, CancelDuringADownloadReturnsToTheStartPanelWithoutAlert)
{
    setNow(at(2026, 12, 10));
    // The archive's body is spread over 600 ms in 4 pieces, which keeps the download running long
    // enough to be cancelled.
    ASSERT_TRUE(server().setFault(kArchive, QStringLiteral("slow-body"), 1, {{"duration_ms", 600}, {"pieces", 4}}));
    ASSERT_NO_FATAL_FAILURE(open());
    tap(popup_->buttonStart());
    // Waiting for the archive's own request makes sure that the cancel falls into the download and
    // not into the steps before it.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(kArchive).isEmpty(); }));
    EXPECT_TRUE(popup_->isOnInProgress());
    EXPECT_TRUE(popup_->loadingInProgress());
    EXPECT_EQ(popup_->labelProgressHeaderText()->text(), text("DAILY_LESSON_PROGRESS"));

    tap(popup_->buttonCancel());
    // No time passes between the tap and these checks: cancelling has to restore the panel at
    // once, without waiting for the network.
    EXPECT_TRUE(popup_->isOnStart());
    EXPECT_FALSE(popup_->isOnInProgress());
    EXPECT_FALSE(popup_->loadingInProgress());
    // Work left over from the cancelled download gets its chance to finish here. Only after that
    // do the missing alert and the missing lesson prove that a late result is dropped.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    EXPECT_EQ(presentedLesson(), nullptr);
    EXPECT_TRUE(popup_->isOnStart());
}

TEST_F(PeriodicScreen, StartingDuringADownloadCancelsItBeforeTheNewRequest)
{
    setNow(at(2026, 12, 10));
    ASSERT_TRUE(server().setFault(kArchive, QStringLiteral("slow-body"), 1, {{"duration_ms", 600}, {"pieces", 4}}));
    ASSERT_NO_FATAL_FAILURE(open());
    tap(popup_->buttonStart());
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(kArchive).isEmpty(); }));
    ASSERT_TRUE(popup_->isOnInProgress());

    // Another day, started while the first still downloads: only that one plays.
    popup_->setCalendarSelectedDay(QDate(2026, 12, 9));
    tap(popup_->buttonStart());
    ASSERT_TRUE(settleOn(clock_, [&] { return presentedLesson() != nullptr; }));
    EXPECT_EQ(presentedLesson()->periodicLessonDate().date(), QDate(2026, 12, 9));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    // What is stored locally tells the two downloads apart: the second day is there, and the first
    // was really stopped and did not complete in the background.
    EXPECT_TRUE(PeriodicLessonController::isLocalLessonWithType(0, QStringLiteral("2026-12-9")));
    EXPECT_FALSE(PeriodicLessonController::isLocalLessonWithType(0, QStringLiteral("2026-12-10")));
}

TEST_F(PeriodicScreen, TheLoadingBarFollowsTheProgress)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    // Loading is started by hand, without any request, so that the test alone decides the
    // progress.
    popup_->startLoadingData();
    EXPECT_TRUE(popup_->isOnInProgress());
    EXPECT_EQ(popup_->loadingBarIndicator()->frame().width(), 0.0);
    // A quarter is exact in binary, so the float argument brings no rounding error into the width
    // comparison.
    popup_->updatedLoadingDataWithProgress(0.25f);
    EXPECT_DOUBLE_EQ(popup_->loadingBarIndicator()->frame().width(), popup_->loadingBarBackground()->bounds().width() / 4);
    popup_->startLoadingData(); // a second start while loading changes nothing
    EXPECT_DOUBLE_EQ(popup_->loadingBarIndicator()->frame().width(), popup_->loadingBarBackground()->bounds().width() / 4);
    // Today is not done, so the panel to return to is the start panel.
    popup_->stopLoadingData();
    EXPECT_FALSE(popup_->isOnInProgress());
    EXPECT_TRUE(popup_->isOnStart());
}

// ---- The popup's timers, controls and hint ----------------------------------------------------------

TEST_F(PeriodicScreen, AClosedPopupStopsItsCountdownAndJiggle)
{
    // Noon is twelve hours from midnight, so the countdown cannot run out by itself and hide a
    // missing stop.
    setNow(at(2026, 12, 10, 12));
    completeDay(QDate(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(popup_->countdown()->isCounting());
    EXPECT_TRUE(popup_->isNotificationsJiggleRunning());

    tap(popup_->buttonClose());
    // The popup counts as closed when its exit animation ends; the extra 0.01 s steps past that
    // moment.
    clock_.advance(PeriodicLessonViewController::kAnimationDuration + 0.01);
    EXPECT_FALSE(popup_->isPeriodicLessonPopupOpened());
    // The test still holds the popup, so its destruction cannot be what stopped the timers.
    EXPECT_FALSE(popup_->countdown()->isCounting());
    EXPECT_FALSE(popup_->isNotificationsJiggleRunning());
}

TEST_F(PeriodicScreen, TheMaintenanceControlsExistInDebugBuildsOnly)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
#ifdef NDEBUG
    // The branch is picked at compile time, so a run checks just the case of its own build type.
    EXPECT_EQ(popup_->buttonTestLesson(), nullptr);
#else
    EXPECT_NE(popup_->buttonTestLesson(), nullptr);
#endif
}

TEST_F(PeriodicScreen, TheWeeklyHintShowsOnceAndLeadsToTheWeeklyTab)
{
    // SetUp() marks the hint as done for the other tests, so it is put back before the popup is
    // created.
    setWeeklyHintDone(false);
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(popup_->coachMarkView());
    popup_->showCoachMark();
    clock_.advance(PeriodicLessonViewController::kCoachMarkDelay + 1);
    ASSERT_FALSE(popup_->coachMarkView()->isHidden());
    EXPECT_EQ(popup_->coachMarkView()->targetView(), popup_->buttonTab(1));
    EXPECT_EQ(popup_->coachMarkView()->targetDescription(), text("WEEKLY_LESSON_ACCESS"));

    // Tapping into the hole completes the hint.
    kit::testing::Driver(*window_).tap(popup_->buttonTab(1));
    // The one tap has two effects: it completes the hint and still reaches the tab button below
    // it.
    ASSERT_TRUE(settleOn(clock_, [&] { return popup_->selectedTab() == 1; }));
    // The mark is looked up again by its id, so the check reads the record and not the view.
    EXPECT_TRUE(CoachMark::getCoachMarkById(PeriodicLessonViewController::kWeeklyLessonTabCoachMarkId).done());
}

// ---- Screenshots ------------------------------------------------------------------------------------------

class PeriodicScreenLooks : public PeriodicScreenTest, public ::testing::WithParamInterface<Device> {};

TEST_P(PeriodicScreenLooks, DailyWithCountdownWeeklyLockedAndLoading)
{
    const Device device = GetParam();
    const QString name = kit::Device::name(device);
    // From 18:25:40 there are 5 h 34 min 20 s to midnight, so the countdown in the picture has
    // hours, minutes and seconds to show.
    setNow(at(2026, 12, 10, 18, 25, 40));
    completeDays(QDate(2026, 11, 30), 7, {3});
    // 7 to 10 December are done. That includes today, which brings the countdown, but leaves three
    // days open, which keeps the weekly lesson locked.
    completeDays(QDate(2026, 12, 7), 4);
    ASSERT_NO_FATAL_FAILURE(open(device));
    clock_.advance(1);
    ASSERT_TRUE(popup_->isCountdownShown());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-daily-") + name)));

    ASSERT_NO_FATAL_FAILURE(showWeeklyTab());
    // A done day other than today puts the redo button into the weekly picture.
    popup_->setWeekCalendarSelectedDay(QDate(2026, 12, 8));
    clock_.advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-weekly-") + name)));

    popup_->startLoadingData();
    popup_->updatedLoadingDataWithProgress(0.4f);
    clock_.advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-loading-") + name)));
    popup_->stopLoadingData();
}

// Each device class saves three pictures, told apart by the device name at the end of the file
// name.
INSTANTIATE_TEST_SUITE_P(Devices, PeriodicScreenLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);
