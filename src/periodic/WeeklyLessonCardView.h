#pragma once

#include "kit/views/View.h"
#include "periodic/WeeklyLessonsViewController.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>

#include <memory>

class PeriodicLessonController;
class WeeklyLessonsViewController;

namespace kit {
class ImageView;
class Label;
} // namespace kit

// One week's card: its number and dates, a circle per daily lesson and the weekly lesson's icon.
// Main thread only.
class WeeklyLessonCardView : public kit::View
{
    Q_OBJECT
public:
    // 0 before the first week with weekly lessons, 1 a past week, 2 the current week, 3 a week to come.
    enum CardState { BeforeAnchor = 0, Past = 1, Current = 2, Future = 3 };

    WeeklyLessonCardView();
    ~WeeklyLessonCardView() override;

    // The week's Monday.
    QDateTime firstDayDate() const { return firstDayDate_; }
    int index() const { return index_; }
    int getCardState() const { return cardState_; }
    // All seven daily lessons of the week are done: its weekly lesson is unlocked.
    bool isActive() const { return isWeeklyLessonActive_; }
    bool isWeeklyLessonCompleted() const { return isWeeklyLessonCompleted_; }
    // States 1 and 2 can be tapped.
    bool isEnabled() const { return cardState_ == Past || cardState_ == Current; }

    // A new card of the device's size; buildView fills it once its week is set.
    static WeeklyLessonCardView *card();

    // Not owned.
    WeeklyLessonsViewController *weeklyLessonsViewController() const;
    void setWeeklyLessonsViewController(WeeklyLessonsViewController *controller) { weeklyLessonsViewController_ = controller; }
    // 0 to 3: the card's place in its page.
    void setIndex(int index) { index_ = index; }
    void setFirstDayDate(const QDateTime &date) { firstDayDate_ = date; }

    // Fixes the state from the week and now, and fills the texts, circles and icon.
    void buildView();
    void updateCard();
    void buildDailyLessonCircleViews();
    // A white border (animated); selecting also makes it the container's selected card.
    void setSelected(bool selected);
    bool isSelected() const { return isSelected_; }
    void onCardTap();

    static QColor greenColor() { return QColor(76, 218, 100); }
    static QColor redColor() { return QColor(193, 81, 40); }
    static QColor orangeColor() { return QColor(240, 173, 78); }
    // Background of a day circle or of the weekly icon that has nothing to show (yet).
    static QColor dimmedColor() { return QColor(0, 0, 0, 51); }

    kit::Label *labelWeek() const { return labelWeek_; }
    kit::Label *labelWeekNumber() const { return labelWeekNumber_; }
    kit::Label *labelWeekDaysInterval() const { return labelWeekDaysInterval_; }
    // The seven day circles, Monday first.
    const QList<kit::ImageView *> &imageViewsDailyLessonCircle() const { return imageViewsDailyLessonCircle_; }
    kit::View *viewProgressIconWrapper() const { return viewProgressIconWrapper_; }
    kit::ImageView *imageViewProgressIcon() const { return imageViewProgressIcon_; }

    // Seconds of the border's fade in and out.
    static constexpr double kSelectionDuration = 0.3;

private:
    // ---- WeeklyLessonCardView.cpp ----
    void buildSubviews();
    void updateProgressIcon();

    QDateTime firstDayDate_;
    int index_ = 0;
    int cardState_ = BeforeAnchor;
    // The day the learner started the language (UserManager::getFirstLearningDay): days before it
    // were never missed. Invalid: every day counts.
    QDate firstLearningDay_;
    bool isWeeklyLessonActive_ = false;
    bool isWeeklyLessonCompleted_ = false;
    bool isSelected_ = false;
    QPointer<WeeklyLessonsViewController> weeklyLessonsViewController_;
    std::unique_ptr<PeriodicLessonController> periodicLessonController_;
    kit::Label *labelWeek_ = nullptr;
    kit::Label *labelWeekNumber_ = nullptr;
    kit::Label *labelWeekDaysInterval_ = nullptr;
    QList<kit::Label *> labels_;
    QList<kit::ImageView *> imageViewsDailyLessonCircle_;
    kit::View *viewProgressIconWrapper_ = nullptr;
    kit::ImageView *imageViewProgressIcon_ = nullptr;
};
