#pragma once

#include "periodic/PeriodicLessonDelegate.h"
#include "periodic/WeeklyLessonsDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/CoachMarkView.h"
#include "store/CoachMark.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/CountdownLabel.h"
#include "kit/controls/CountdownLabelDelegate.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"
#include "kit/views/CalendarView.h"
#include "kit/views/View.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>

#include <memory>

class HomeScreen;
class LearningUnitLog;
class MainLessonViewController;
class PeriodicLessonController;
class PresentedViewControllerDelegate;
class ProgressLabel;
class WeeklyLessonsViewController;

namespace kit {
class ImageView;
class Timer;
} // namespace kit

// The daily and weekly lessons popup: a child of the home screen, whose view the home screen lays
// over its own when the periodic-lesson pin is tapped. Tab 0 is the daily lesson: a month calendar
// coloured by the days done, with a strip of week rings beside it. Tab 1 is the weekly lesson: the
// week cards and, while a week's weekly lesson waits for its seven days, a one-week calendar to
// start the missing days from. Below them one of four panels: start, loading, done (with the
// countdown to the next daily lesson when today's is done) or weekly lesson locked.
// The popup enters when its view comes on screen (telling the home screen when it has, so the
// pin's indicator stops) and leaves through its close button or a tap on the frosted, dimmed background
// (telling the home screen when it has gone). Its countdown and the notifications button's jiggle
// run only while it is on screen. Main thread only.
class PeriodicLessonViewController : public BaseViewController,
                                     public PeriodicLessonDelegate,
                                     public WeeklyLessonsDelegate,
                                     public kit::CalendarViewDataSource,
                                     public kit::CountdownLabelDelegate
{
    Q_OBJECT
public:
    // Enter and exit, each.
    static constexpr double kAnimationDuration = 0.3;
    // The notifications button jiggles this often.
    static constexpr double kJiggleInterval = 6;
    // The weekly tab's hint waits this long after it is asked for.
    static constexpr double kCoachMarkDelay = 1;
    static constexpr int kWeeklyLessonTabCoachMarkId = 4;

    PeriodicLessonViewController();
    ~PeriodicLessonViewController() override;

    // Weak: the home screen holds this screen. Told when the popup has opened and closed; the
    // lessons started here report their end to it.
    HomeScreen *mainViewController() const { return mainViewController_; }
    void setMainViewController(HomeScreen *home) { mainViewController_ = home; }

    // The popup is on screen, from the end of its entrance until the end of its exit.
    bool isPeriodicLessonPopupOpened() const { return opened_; }
    // -1 before the first tab change, then 0 daily or 1 weekly. While the weekly tab is built for
    // the first time this stays 0, and turns 1 when it is ready.
    int selectedTab() const { return currentSelectedTab_; }
    // 0 daily, 1 weekly; any other number shows the daily tab. Before the view loads the tab is
    // remembered and shown when it does.
    void changeToTab(int tab);
    // The one-time hint on the weekly tab button, shown while the popup is open and the hint was
    // never done; closing it switches to the weekly tab. The home screen asks when a screen it
    // presented is dismissed after a completion.
    void showCoachMark();
    int coachMarkRequests() const { return coachMarkRequests_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void updateViewsAnimated(bool animated) override;
    void updateTexts() override;
    void updateProgress() override;

    // The exit: the close button and a tap on the background run it.
    void animateExit();

    // ---- The lower half's panels: each shows its panel and hides the others ----
    void changeToStart();
    void changeToInProgress();
    // The done panel; with the countdown when `countdown`, else with the start header.
    void changeToRedoWithCountdown(bool countdown);
    void changeToWeeklyLessonInactive();
    bool isOnStart() const;
    bool isOnInProgress() const;
    bool isOnRedo() const;
    bool isOnWeeklyLessonInactive() const;
    // Whether the done panel shows the countdown (else the start header).
    bool isCountdownShown() const;

    // The panels' state for a date: calendar type 0 for a day (of either calendar), 1 for a week
    // card's first day. A missing date changes nothing.
    void updateScreenStateForDate(const QDateTime &date, int calendarType);
    // The same for the month calendar's selected day (0) or the selected card's first day (1).
    void updateScreenStateForCalendarType(int calendarType);

    // Starts the lesson that the tapped control stands for: the week calendar's selected day for
    // the week-day buttons, else the selected day (daily tab) or the selected card's week (weekly
    // tab). A running fetch is cancelled first.
    void onStartClick(kit::Control *sender);
    void onCancelClick();

    // ---- Calendars and the week-progress strip ----
    void onCalendarPreviousMonthTap();
    // The month calendar on today, today's state, the strip rebuilt.
    void onCalendarTodayTap();
    // Selects the day in the month (week) calendar and tells the screen as a tap would.
    void setCalendarSelectedDay(const QDate &date);
    void setWeekCalendarSelectedDay(const QDate &date);
    // The fill of a day's circle in either calendar.
    QColor getColorForDate(const QDate &date, bool otherMonth, bool weekly) const;
    void initCalendarWeeksProgressPages();
    void initCalendarWeeksProgressPageAtIndex(int index);
    // 0 one month back, 1 one month forward.
    void scrollCalendarWeeksProgressWithDirection(int direction);
    // The month page i of the strip shows: the calendar's month moved by i - 2.
    QDate monthOfCalendarWeeksProgressPage(int index) const;
    // The share of the week's seven daily lessons that are done; `weekStart` is its Monday.
    double weekProgressFill(const QDateTime &weekStart) const;

    // ---- Playing a periodic lesson (shared with the lessons tab) ----
    // The stored periodic lesson of the type (0 daily, 1 weekly) in a lesson container presented
    // over `presenter`, dated `lessonDate`, reporting its end to `delegate`.
    static std::shared_ptr<MainLessonViewController> presentPeriodicLesson(kit::ViewController &presenter,
                                                                           PresentedViewControllerDelegate *delegate, int type,
                                                                           const QDateTime &lessonDate);
    // The attempt's log of the lesson of the type dated `date` (a daily lesson's day, a weekly
    // lesson's Monday), not saved yet.
    static std::shared_ptr<LearningUnitLog> createPeriodicLessonLog(int type, const QDateTime &date);
    // Counts the time spent in the lesson of the type: category -1 and source 2 for a daily
    // lesson, -2 and 3 for a weekly one.
    static void startPeriodicLessonTimeCounting(int type);

    // ---- PeriodicLessonDelegate ----
    void startLoadingData() override;
    void updatedLoadingDataWithProgress(float progress) override;
    void stopLoadingData() override;
    void startPeriodicLessonWithType(int type) override;

    // ---- WeeklyLessonsDelegate ----
    void didSelectCardView(WeeklyLessonCardView *card) override;

    // ---- kit::CalendarViewDataSource ----
    bool calendarHasEventOnDate(kit::CalendarView &calendar, const QDate &date) override;
    bool calendarShouldSelectDate(kit::CalendarView &calendar, const QDate &date) override;
    void calendarDidSelectDate(kit::CalendarView &calendar, const QDate &date) override;
    QColor calendarCircleColorForDate(kit::CalendarView &calendar, const QDate &date, bool otherMonth) override;
    QString calendarTitleForMonth(kit::CalendarView &calendar, const QDate &firstDayOfMonth) override;
    void calendarDidLoadPreviousPage(kit::CalendarView &calendar) override;
    void calendarDidLoadNextPage(kit::CalendarView &calendar) override;
    void calendarDidScroll(kit::CalendarView &calendar, const QPointF &contentOffset) override;
    void calendarWillBeginDragging(kit::CalendarView &calendar, const QPointF &contentOffset) override;
    void calendarDidEndDecelerating(kit::CalendarView &calendar, const QPointF &contentOffset) override;

    // ---- kit::CountdownLabelDelegate ----
    QString countdownLabelTextForRemainingTime(kit::CountdownLabel &label, double remaining) override;
    void countdownLabelDidFinish(kit::CountdownLabel &label) override;

    // ---- Parts (tests, screenshots) ----
    PeriodicLessonController *periodicLessonController() const { return periodicLessonController_.get(); }
    kit::View *popupContainer() const { return popupContainer_; }
    kit::View *backgroundView() const { return background_; }
    kit::Button *buttonTab(int tab) const { return tab == 1 ? buttonWeeklyTab_ : buttonDailyTab_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Button *buttonStart() const { return buttonStart_; }
    kit::Button *buttonRedo() const { return buttonRedo_; }
    kit::Button *buttonCancel() const { return buttonCancel_; }
    kit::Button *buttonWeekDailyLessonStart() const { return buttonWeekDailyLessonStart_; }
    kit::Button *buttonWeekDailyLessonRedo() const { return buttonWeekDailyLessonRedo_; }
    kit::Button *buttonNotifications() const { return buttonNotifications_; }
    kit::Button *buttonPreviousMonth() const { return buttonPreviousMonth_; }
    kit::Button *buttonToday() const { return buttonToday_; }
    kit::Label *labelStartHeaderText() const { return labelStartHeaderText_; }
    kit::Label *labelProgressHeaderText() const { return labelProgressHeaderText_; }
    kit::Label *labelWeeklyLessonInactiveText() const { return labelWeeklyLessonInactiveText_; }
    kit::Label *labelCompletedTextFirst() const { return labelCompletedTextFirst_; }
    kit::Label *labelCompletedTextLast() const { return labelCompletedTextLast_; }
    kit::View *viewCompleteScreenText() const { return viewCompleteScreenText_; }
    kit::CountdownLabel *countdown() const { return countdown_; }
    kit::View *loadingBarBackground() const { return loadingBarBackground_; }
    kit::View *loadingBarIndicator() const { return loadingBarIndicator_; }
    kit::View *calendarContainer() const { return calendarContainer_; }
    kit::View *weeklyContainer() const { return weeklyContainer_; }
    kit::CalendarView *calendar() const { return calendar_; }
    kit::CalendarView *calendarWeek() const { return calendarWeek_; }
    kit::ScrollView *calendarWeeksProgress() const { return calendarWeeksProgress_; }
    // The ring of week row k on strip page i (null before the strip is built).
    ProgressLabel *weekProgressLabel(int page, int row) const;
    WeeklyLessonsViewController *weeklyLessonsViewController() const { return weeklyLessonsViewController_.get(); }
    bool isWeeklyLessonTabLoaded() const { return isWeeklyLessonTabLoaded_; }
    bool loadingInProgress() const { return loadingInProgress_; }
    QDateTime startedDate() const { return startedDate_; }
    bool isNotificationsJiggleRunning() const;
    CoachMarkView *coachMarkView() const { return coachMarkView_; }
    // The maintenance controls exist in debug builds only: in a release build they would let a
    // learner wipe every completion record.
    kit::Button *buttonTestLesson() const { return buttonTestLesson_; }

    static QColor defaultTabButtonColor() { return QColor(95, 84, 101); }
    static QColor selectedTabButtonColor() { return QColor(76, 67, 81); }
    static QColor todayCircleColor() { return QColor::fromRgbF(0.941f, 0.678f, 0.306f); }
    // 1 January 2015: no periodic lesson lies before it.
    static QDate dailyLessonsStartDate() { return QDate(2015, 1, 1); }
    // The countdown's text: hours, two spaces, minutes, three spaces, seconds.
    static QString countdownText(double remaining);

private:
    // ---- PeriodicLessonViewController.cpp: building, appearing, entering, tabs, hint ----
    void buildPanels(kit::View *lower);
    void setupNotificationsButton(kit::View *popup);
    void addMaintenanceControls(kit::View *popup);
    void animateEnter();
    // The screen behind the popup, frosted, as the popup's background.
    void frostScreenBehind();
    void startNotificationsJiggle();
    void stopNotificationsJiggle();
    void jiggleNotificationsButton();
    void onNotificationsTap();
    void onTestLessonTap();
    void onClearLessonsTap();
    void onClearProgressTap();
    void applyTabLook();

    // ---- PeriodicLessonViewControllerPanels.cpp: state, countdown, starting, loading ----
    void showCountdown();
    void hideCountdown();
    void bounceButton(kit::View *button);
    void showPanel(kit::View *panel);
    // The daily lesson of the day of the week calendar (the week-day buttons' rule).
    void showWeekDayButtonForDay(const QDate &day);
    bool isDayDone(const QDate &day) const;
    // The learner's first day of the language, read once before the calendars show their days
    // (the calendars ask for every day's colour).
    void readFirstLearningDay();

    // ---- PeriodicLessonViewControllerCalendars.cpp ----
    void buildMonthCalendar();
    void initCalendarAppearance(kit::CalendarView *calendar, bool weekly);
    void layoutCalendarWeeksProgress();
    // The first day of the month the month calendar shows.
    QDate calendarShownMonth() const;
    // Moves the strip to the month the calendar shows (once per change of month).
    void followCalendarMonth();
    kit::View *buildCalendarWeeksProgressPage(int index);
    void didSelectDay(kit::CalendarView &calendar, const QDate &date);

    // ---- PeriodicLessonViewControllerWeekly.cpp ----
    void loadWeeklyLessonTabWithCompletion(std::function<void()> completion);

    std::unique_ptr<PeriodicLessonController> periodicLessonController_;
    HomeScreen *mainViewController_ = nullptr;
    int currentSelectedTab_ = -1;
    // A tab asked for before the view loaded.
    int requestedTab_ = 0;
    // The weekly tab is being built: its container shows, the selected tab is still 0.
    bool weeklyTabPending_ = false;
    bool isWeeklyLessonTabLoaded_ = false;
    bool loadingInProgress_ = false;
    bool firstAppear_ = true;
    // Days before it show as not missed (readFirstLearningDay).
    QDate firstLearningDay_;
    bool opened_ = false;
    bool entering_ = false;
    bool leaving_ = false;
    int coachMarkRequests_ = 0;
    QDateTime startedDate_;
    CoachMark weeklyLessonTabCoachMark_;

    QPointer<kit::View> background_;
    // The screen behind the popup, frosted, under the dimmed background; made at each entrance.
    QPointer<kit::ImageView> backgroundBlur_;
    QPointer<kit::View> popupContainer_;
    QPointer<kit::Button> buttonDailyTab_;
    QPointer<kit::Button> buttonWeeklyTab_;
    QPointer<kit::View> separatorDaily_;
    QPointer<kit::View> separatorWeekly_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Button> buttonNotifications_;
    std::shared_ptr<kit::Timer> notificationsInfoButtonTimer_;
    QPointer<CoachMarkView> coachMarkView_;

    // The upper half: the month calendar with its strip, or the week cards.
    QPointer<kit::View> calendarContainer_;
    QPointer<kit::View> weeklyContainer_;
    QPointer<kit::ActivityIndicatorView> weeklyActivityIndicator_;
    QPointer<kit::CalendarView> calendar_;
    QPointer<kit::Button> buttonPreviousMonth_;
    QPointer<kit::Button> buttonToday_;
    QPointer<kit::ScrollView> calendarWeeksProgress_;
    double calendarWeeksProgressPageWidth_ = 0;
    QList<QPointer<kit::View>> calendarWeeksProgressPages_;
    double calendarDragStartX_ = 0;
    // The month of the strip's middle page.
    QDate stripMonth_;
    std::shared_ptr<WeeklyLessonsViewController> weeklyLessonsViewController_;

    // The lower half's panels.
    QPointer<kit::View> lowerContainer_;
    QPointer<kit::View> viewStartScreen_;
    QPointer<kit::Label> labelStartHeaderText_;
    QPointer<kit::Button> buttonStart_;
    QPointer<kit::View> viewInProgressScreen_;
    QPointer<kit::Label> labelProgressHeaderText_;
    QPointer<kit::View> loadingBarBackground_;
    QPointer<kit::View> loadingBarIndicator_;
    QPointer<kit::Button> buttonCancel_;
    QPointer<kit::View> viewCompleteScreen_;
    QPointer<kit::Button> buttonRedo_;
    QPointer<kit::View> viewCompleteScreenText_;
    QPointer<kit::Label> labelCompletedTextFirst_;
    QPointer<kit::CountdownLabel> countdown_;
    QPointer<kit::Label> labelCompletedTextLast_;
    QPointer<kit::View> viewWeeklyLessonInactive_;
    QPointer<kit::Label> labelWeeklyLessonInactiveText_;
    QPointer<kit::CalendarView> calendarWeek_;
    QPointer<kit::View> weekCalendarHolder_;
    QPointer<kit::Button> buttonWeekDailyLessonStart_;
    QPointer<kit::Button> buttonWeekDailyLessonRedo_;
    QPointer<kit::Button> buttonTestLesson_;
};
