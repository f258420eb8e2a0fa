#pragma once

#include "lesson/LessonCompleteViewController.h"
#include "periodic/PeriodicLessonDelegate.h"

#include <QDateTime>
#include <QList>
#include <memory>

namespace kit {
class RatingView;
} // namespace kit
class PeriodicLessonController;

// The result screen after a daily or weekly lesson. Beside the lesson result's sections (points,
// level bar, streak, brain map, progress rings, history chart, leaderboard when online) it shows
// the last seven days of daily lessons, the lesson's own day bouncing in during the sequence, and a
// rating of the lesson, which goes with the attempt: stored when the lesson ended, the attempt is
// sent when the learner goes on, so a rating given meanwhile travels with it. Finishing today's daily lesson moves the daily
// reminder to tomorrow. After a daily lesson that completed its week, Continue offers the week's
// weekly lesson, fetched through the screen's own periodic-lesson controller and started over this
// screen. Made by the lesson engine, which sets the ids, points, delegate, stars, score and the
// lesson's date and stores the completion and the attempt before presenting it. Main thread only.
class PeriodicLessonCompleteViewController : public LessonCompleteViewController, public PeriodicLessonDelegate
{
    Q_OBJECT
public:
    PeriodicLessonCompleteViewController();
    ~PeriodicLessonCompleteViewController() override;

    // 0 daily, 1 weekly: the lesson engine's running periodic type when the view loaded.
    int periodicLessonType() const { return periodicLessonType_; }
    PeriodicLessonController *periodicLessonController() const { return periodicLessonController_.get(); }
    // The Monday 00:00 of the lesson's week; invalid without a lesson date.
    QDateTime weekFirstDay() const;

    // The seven-day row: its container, the circles oldest first, and the lesson's day circle
    // (null when the lesson's day is not among the seven).
    kit::View *viewProgressContainer() const { return viewProgressContainer_; }
    const QList<kit::View *> &dayCircles() const { return dayCircles_; }
    kit::View *completedDayCircle() const { return completedDayCircle_; }
    kit::RatingView *viewRating() const { return viewRating_; }

    // The weekly lesson's offer.
    kit::View *viewWeeklyLessonAvailablePopupBackground() const { return viewWeeklyLessonAvailablePopupBackground_; }
    kit::View *viewWeeklyLessonAvailablePopup() const { return viewWeeklyLessonAvailablePopup_; }
    kit::Label *labelWeeklyTitle() const { return labelWeeklyTitle_; }
    kit::Label *labelWeeklySubtitle() const { return labelWeeklySubtitle_; }
    kit::Label *labelWeeklyReady() const { return labelWeeklyReady_; }
    kit::Button *buttonWeeklyLessonAvailableStart() const { return buttonWeeklyLessonAvailableStart_; }
    kit::Button *buttonWeeklyLessonAvailableContinueLater() const { return buttonWeeklyLessonAvailableContinueLater_; }
    kit::View *viewProgressBarBackground() const { return viewProgressBarBackground_; }
    kit::View *viewProgressBarIndicator() const { return viewProgressBarIndicator_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The brain map's word cloud: the words have flown in, or the cloud was left.
    void wordButtonsEntranceAnimationDidFinish() override;
    // Weekly lesson: leave. Daily lesson: offer the week's weekly lesson when the week is
    // unlocked and its weekly lesson not done, else leave.
    void onContinueTap(kit::Button *sender) override;
    void onWeeklyLessonAvailablePopupWrapperTouchUp();
    void onWeeklyLessonAvailableCompleteLaterTouchUp();
    void onWeeklyLessonAvailableStartTouchUp();
    // Asks the controller for the weekly lesson of the lesson's week.
    void startWeeklyLesson();
    // The level-up screen when the points reached the next level, else back to the screen that
    // opened the flow.
    void dismissViewController();

    // PeriodicLessonDelegate: the weekly lesson's loading bar and its start.
    void updatedLoadingDataWithProgress(float progress) override;
    void startPeriodicLessonWithType(int type) override;

private:
    double addLessonsProgress(kit::View *content, double y, double width);
    double addRating(kit::View *content, double y, double width);
    void buildWeeklyPopup();
    void moveReminderAfterTodaysLesson();
    bool offersWeeklyLesson() const;

    int periodicLessonType_ = 0;
    std::unique_ptr<PeriodicLessonController> periodicLessonController_;
    kit::View *viewProgressContainer_ = nullptr;
    kit::Label *labelProgressHeader_ = nullptr;
    QList<kit::View *> dayCircles_;
    kit::View *completedDayCircle_ = nullptr;
    kit::Label *labelRatingHeader_ = nullptr;
    kit::RatingView *viewRating_ = nullptr;
    kit::View *viewWeeklyLessonAvailablePopupBackground_ = nullptr;
    kit::View *viewWeeklyLessonAvailablePopup_ = nullptr;
    kit::Label *labelWeeklyTitle_ = nullptr;
    kit::Label *labelWeeklySubtitle_ = nullptr;
    kit::Label *labelWeeklyReady_ = nullptr;
    kit::Button *buttonWeeklyLessonAvailableStart_ = nullptr;
    kit::Button *buttonWeeklyLessonAvailableContinueLater_ = nullptr;
    kit::View *viewProgressBarBackground_ = nullptr;
    kit::View *viewProgressBarIndicator_ = nullptr;
};
