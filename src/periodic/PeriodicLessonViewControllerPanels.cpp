// The popup's lower half: which panel a date shows, the countdown to the next daily lesson, the
// bounce of the buttons, starting a lesson, the loading display and playing the lesson.

#include "periodic/PeriodicLessonViewController.h"

#include "home/records/LearningUnit.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/HomeScreen.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/controls/CountdownLabel.h"
#include "kit/foundation/Clock.h"
#include "kit/views/CalendarView.h"

#include <QDebug>
#include <QTimeZone>

#include <algorithm>

namespace {

QDateTime now() { return kit::Clock::shared().currentDateTime(); }
// Midnight in local time. An invalid day gives an invalid QDateTime, so callers have to test the
// day first.
QDateTime startOfDay(const QDate &day) { return QDateTime(day, QTime(0, 0)); }

// Time counting's screen sources of the periodic lessons.
constexpr int kSourceDailyLesson = 2;
constexpr int kSourceWeeklyLesson = 3;

} // namespace

// ---- Panels --------------------------------------------------------------------------------------

void PeriodicLessonViewController::showPanel(kit::View *panel)
{
    for (kit::View *each : {viewStartScreen_.data(), viewInProgressScreen_.data(), viewCompleteScreen_.data(), viewWeeklyLessonInactive_.data()})
        each->setHidden(each != panel);
}

void PeriodicLessonViewController::changeToStart()
{
    showPanel(viewStartScreen_);
    labelStartHeaderText_->setHidden(false);
}

// Does not go through showPanel: the panel below keeps its visibility and is only covered, so
// isOnStart or isOnRedo can be true along with isOnInProgress while a lesson loads.
void PeriodicLessonViewController::changeToInProgress()
{
    viewInProgressScreen_->setHidden(false);
    lowerContainer_->bringSubviewToFront(viewInProgressScreen_);
}

void PeriodicLessonViewController::changeToRedoWithCountdown(bool countdown)
{
    showPanel(viewCompleteScreen_);
    labelStartHeaderText_->setHidden(countdown);
    viewCompleteScreenText_->setHidden(!countdown);
}

void PeriodicLessonViewController::changeToWeeklyLessonInactive()
{
    showPanel(viewWeeklyLessonInactive_);
    labelStartHeaderText_->setHidden(true);
}

bool PeriodicLessonViewController::isOnStart() const { return viewStartScreen_ && !viewStartScreen_->isHidden(); }
bool PeriodicLessonViewController::isOnInProgress() const { return viewInProgressScreen_ && !viewInProgressScreen_->isHidden(); }
bool PeriodicLessonViewController::isOnRedo() const { return viewCompleteScreen_ && !viewCompleteScreen_->isHidden(); }
bool PeriodicLessonViewController::isOnWeeklyLessonInactive() const
{
    return viewWeeklyLessonInactive_ && !viewWeeklyLessonInactive_->isHidden();
}
// isOnRedo has to be tested as well, because the text keeps its own hidden flag when the whole
// panel is hidden, so that flag alone could report a countdown that is not on screen.
bool PeriodicLessonViewController::isCountdownShown() const { return isOnRedo() && !viewCompleteScreenText_->isHidden(); }

// ---- The state for a date --------------------------------------------------------------------------

bool PeriodicLessonViewController::isDayDone(const QDate &day) const
{
    return periodicLessonController_->isDailyLessonCompletedForDate(KVXUtilities::getDailyLessonDateString(startOfDay(day)));
}

// Finds what the chosen calendar has selected, the day for type 0 or the first day of the selected
// card's week otherwise, and passes it on. With nothing selected, date stays invalid and the
// current time stands in.
void PeriodicLessonViewController::updateScreenStateForCalendarType(int calendarType)
{
    QDateTime date;
    if (calendarType == 0) {
        if (calendar_ && calendar_->selectedDate().isValid())
            date = startOfDay(calendar_->selectedDate());
    } else if (weeklyLessonsViewController_ && weeklyLessonsViewController_->selectedCardView()) {
        date = weeklyLessonsViewController_->selectedCardView()->firstDayDate();
    }
    updateScreenStateForDate(date.isValid() ? date : now(), calendarType);
}

// The switch from a date to a panel: a finished lesson gets the redo panel, an unfinished daily
// one the start panel, and an unfinished weekly one either the start panel or the button for a
// single day. Nothing changes while the view is not loaded or when the date is invalid.
void PeriodicLessonViewController::updateScreenStateForDate(const QDateTime &date, int calendarType)
{
    if (!date.isValid() || !isViewLoaded())
        return;
    // The tab decides which completion record is read, while calendarType tells what kind of date
    // came in. They can differ: on the weekly tab a calendarType other than 1 leads to the button
    // of a single day below.
    const bool weekly = currentSelectedTab_ == 1;
    const bool current = calendarType == 1 ? PeriodicLessonController::isSameWeek(date, now()) : date.date() == now().date();
    const bool done = weekly ? periodicLessonController_->isWeeklyLessonCompletedForDate(KVXUtilities::getWeeklyLessonDateString(date))
                             : periodicLessonController_->isDailyLessonCompletedForDate(KVXUtilities::getDailyLessonDateString(date));
    if (done) {
        showCountdown();
        changeToRedoWithCountdown(!weekly && current);
        bounceButton(buttonRedo_);
        return;
    }
    // Stops a countdown begun for a finished lesson; if it ran out now, countdownLabelDidFinish
    // would switch the panel under the date being shown.
    countdown_->pause();
    if (!weekly) {
        initCalendarWeeksProgressPages();
        changeToStart();
    } else {
        WeeklyLessonCardView *card = weeklyLessonsViewController_ ? weeklyLessonsViewController_->selectedCardView() : nullptr;
        if (card && card->isActive()) {
            changeToStart();
        } else {
            buttonWeekDailyLessonStart_->setHidden(true);
            buttonWeekDailyLessonRedo_->setHidden(true);
            if (calendarType == 1) {
                // The day to offer: today in the current week, else the week's first day not done.
                QDate day = now().date();
                if (!current) {
                    const QDate monday = PeriodicLessonController::firstDayOfWeek(date).date();
                    day = monday;
                    // Stops at the first gap: with Monday and Tuesday done and Wednesday not, i
                    // ends at 2 and day is Wednesday. If all seven days are done, day keeps the
                    // Monday set above.
                    for (int i = 0; i < 7; ++i) {
                        if (!isDayDone(monday.addDays(i))) {
                            day = monday.addDays(i);
                            break;
                        }
                    }
                }
                if (calendarWeek_)
                    calendarWeek_->setCurrentDate(day);
                // Selecting the day shows its button: start, or redo when that day is done.
                setWeekCalendarSelectedDay(day);
                changeToWeeklyLessonInactive();
            } else {
                showWeekDayButtonForDay(date.date());
            }
        }
    }
    bounceButton(buttonStart_);
}

// Hides both buttons first, so the one shown for the previously selected day cannot stay beside
// the new one. A finished day offers redo, any other day start.
void PeriodicLessonViewController::showWeekDayButtonForDay(const QDate &day)
{
    buttonWeekDailyLessonStart_->setHidden(true);
    buttonWeekDailyLessonRedo_->setHidden(true);
    kit::Button *button = isDayDone(day) ? buttonWeekDailyLessonRedo_.data() : buttonWeekDailyLessonStart_.data();
    button->setHidden(false);
    bounceButton(button);
}

// ---- The countdown -----------------------------------------------------------------------------------

void PeriodicLessonViewController::showCountdown()
{
    // The clock is read once, so the date and the subtraction use the same instant even close to
    // midnight. Building midnight in the same time zone counts the real length of a 23 or 25 hour
    // day. At 22:30:15 on an ordinary day the label gets 5385 seconds.
    const QDateTime from = now();
    const QDateTime midnight(from.date().addDays(1), QTime(0, 0), from.timeZone());
    countdown_->setCountDownTime(from.msecsTo(midnight) / 1000.0);
    countdown_->start();
}

void PeriodicLessonViewController::hideCountdown()
{
    changeToStart();
    countdown_->pause();
}

// Negative time is raised to zero and fractions of a second are dropped. For 5385.7 seconds, 5385
// / 3600 gives 1 hour, 89 % 60 gives 29 minutes and 5385 % 60 gives 45 seconds.
QString PeriodicLessonViewController::countdownText(double remaining)
{
    const qint64 seconds = qint64(std::max(0.0, remaining));
    return QString::asprintf("%02lld  %02lld   %02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

QString PeriodicLessonViewController::countdownLabelTextForRemainingTime(kit::CountdownLabel &, double remaining)
{
    return countdownText(remaining);
}

void PeriodicLessonViewController::countdownLabelDidFinish(kit::CountdownLabel &)
{
    // A new day: its lesson is ready. On the daily tab the calendar moves to the new today, so the
    // start button starts the new day's lesson and not the one just done.
    if (currentSelectedTab_ == 0 && !weeklyTabPending_)
        onCalendarTodayTap();
    changeToStart();
}

// ---- The bounce ----------------------------------------------------------------------------------------

void PeriodicLessonViewController::bounceButton(kit::View *button)
{
    if (!button)
        return;
    // Shrinks to 0.9 in 0.2 s, grows to 1.2 in 0.1 s and returns to normal size in 0.1 s, each
    // step started by the completion of the one before. The button may be destroyed between steps;
    // the QPointer then turns null and the completions stop the chain.
    QPointer<kit::View> target(button);
    const auto options = kit::AnimationOption::CurveLinear | kit::AnimationOption::AllowUserInteraction;
    kit::View::animateWithDuration(0.2, 0, options, [target] { target->setTransform(QTransform::fromScale(0.9, 0.9)); }, [target, options](bool) {
        if (!target)
            return;
        kit::View::animateWithDuration(0.1, 0, options, [target] { target->setTransform(QTransform::fromScale(1.2, 1.2)); },
                                       [target, options](bool) {
                                           if (target)
                                               kit::View::animateWithDuration(0.1, 0, options, [target] { target->setTransform(QTransform()); });
                                       });
    });
}

// ---- Starting --------------------------------------------------------------------------------------------

void PeriodicLessonViewController::onStartClick(kit::Control *sender)
{
    periodicLessonController_->cancel();
    QDateTime date;
    int type = 0;
    QString key;
    // These two buttons belong to the weekly tab but start a daily lesson, so they must be told
    // apart by sender before the tab is looked at. Otherwise they would request the weekly lesson
    // of the selected card.
    if (sender && (sender == buttonWeekDailyLessonStart_ || sender == buttonWeekDailyLessonRedo_)) {
        if (calendarWeek_ && calendarWeek_->selectedDate().isValid())
            date = startOfDay(calendarWeek_->selectedDate());
        key = KVXUtilities::getDailyLessonDateString(date);
    } else if (currentSelectedTab_ == 1) {
        WeeklyLessonCardView *card = weeklyLessonsViewController_ ? weeklyLessonsViewController_->selectedCardView() : nullptr;
        if (card)
            date = card->firstDayDate();
        type = 1;
        key = KVXUtilities::getWeeklyLessonDateString(date);
    } else {
        if (calendar_ && calendar_->selectedDate().isValid())
            date = startOfDay(calendar_->selectedDate());
        key = KVXUtilities::getDailyLessonDateString(date);
    }
    // With nothing selected no lesson is requested; unlike updateScreenStateForCalendarType, there
    // is no fallback to today.
    if (!date.isValid())
        return;
    // Kept until the lesson is ready: startPeriodicLessonWithType dates the log and the lesson
    // with it, even if another day has been selected meanwhile.
    startedDate_ = date;
    qInfo("%s", qPrintable(QStringLiteral("PERIODIC LESSON: PeriodicLessonViewController:onStartClick: type: %1, dateString: %2").arg(type).arg(key)));
    if (type == 0)
        qInfo("%s", qPrintable(QStringLiteral("PERIODIC LESSON: daily: PeriodicLessonViewController:onStartClick: dateString: %1").arg(key)));
    if (!key.isEmpty())
        periodicLessonController_->getLessonWithType(type, key);
}

void PeriodicLessonViewController::onCancelClick()
{
    periodicLessonController_->cancel();
    stopLoadingData();
}

// ---- Loading -------------------------------------------------------------------------------------------

void PeriodicLessonViewController::startLoadingData()
{
    // A repeated call while loading must not set the bar back to zero. stopLoadingData clears the
    // flag and so allows the next start.
    if (loadingInProgress_)
        return;
    loadingInProgress_ = true;
    qInfo("PERIODIC LESSON: startLoadingData");
    changeToInProgress();
    QRectF bar = loadingBarIndicator_->frame();
    bar.setWidth(0);
    loadingBarIndicator_->setFrame(bar);
}

// Sets the width as a share of the background bar: progress 0.25 on a background 200 wide gives
// 50. The clamp keeps values below 0 or above 1 inside the bar.
void PeriodicLessonViewController::updatedLoadingDataWithProgress(float progress)
{
    QRectF bar = loadingBarIndicator_->frame();
    bar.setWidth(std::clamp(double(progress), 0.0, 1.0) * loadingBarBackground_->bounds().width());
    loadingBarIndicator_->setFrame(bar);
}

void PeriodicLessonViewController::stopLoadingData()
{
    qInfo("PERIODIC LESSON: stopLoadingData");
    viewStartScreen_->setHidden(false);
    viewInProgressScreen_->setHidden(true);
    loadingInProgress_ = false;
}

// ---- Playing ---------------------------------------------------------------------------------------------

void PeriodicLessonViewController::startPeriodicLessonWithType(int type)
{
    // The loading panel goes first; then the log is created, saved and made current before the
    // lesson is presented, and time counting starts last. startedDate_ must have been set by
    // onStartClick.
    stopLoadingData();
    // The lesson is dated as it was started: the day of a daily lesson (from either calendar), the
    // Monday of a weekly one.
    std::shared_ptr<LearningUnitLog> log = createPeriodicLessonLog(type, startedDate_);
    if (log)
        log->saveObject();
    ControllerManager::sharedManager().setCurrentLearningUnitLog(log);
    // The cast gives null when the main view controller does not implement the delegate interface,
    // and the lesson is then presented without a delegate.
    presentPeriodicLesson(*this, dynamic_cast<PresentedViewControllerDelegate *>(mainViewController_), type, startedDate_);
    startPeriodicLessonTimeCounting(type);
}

std::shared_ptr<MainLessonViewController> PeriodicLessonViewController::presentPeriodicLesson(kit::ViewController &presenter,
                                                                                              PresentedViewControllerDelegate *delegate,
                                                                                              int type, const QDateTime &lessonDate)
{
    auto lesson = std::make_shared<MainLessonViewController>();
    lesson->setCategoryId(-1);
    lesson->setPresentedViewControllerDelegate(delegate);
    lesson->setPeriodicLessonDate(lessonDate);
    lesson->loadQuizzesForPeriodicLessonWithType(type);
    presenter.presentViewController(lesson, true);
    return lesson;
}

// The unit only describes the lesson for the log and lives on the stack, so its address is valid
// just for the duration of this call. Type 1 means weekly and any other value daily, the same
// split as in startPeriodicLessonTimeCounting.
std::shared_ptr<LearningUnitLog> PeriodicLessonViewController::createPeriodicLessonLog(int type, const QDateTime &date)
{
    LearningUnit unit;
    unit.setType(type == 1 ? LearningUnit::WeeklyLesson : LearningUnit::DailyLesson);
    unit.setCategoryId(type == 1 ? TimeSpentManager::kWeeklyLessonCategory : TimeSpentManager::kDailyLessonCategory);
    unit.setDailyLessonDate(date);
    return UserManager::sharedManager().createLogWithLearningUnit(&unit);
}

// Category and source are set before start(), so that counting begins under this lesson and not
// under whatever was set earlier.
void PeriodicLessonViewController::startPeriodicLessonTimeCounting(int type)
{
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    time.setCategoryId(type == 1 ? TimeSpentManager::kWeeklyLessonCategory : TimeSpentManager::kDailyLessonCategory);
    time.setScreenSource(type == 1 ? kSourceWeeklyLesson : kSourceDailyLesson);
    time.start();
}
