#pragma once

#include "kit/views/View.h"

#include <QDateTime>

class WeeklyLessonsViewController;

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

private:
    // ---- WeeklyLessonCardView.cpp ----
    QDateTime firstDayDate_;
    int index_ = 0;
    int cardState_ = BeforeAnchor;
    bool isWeeklyLessonActive_ = false;
    bool isWeeklyLessonCompleted_ = false;
};
