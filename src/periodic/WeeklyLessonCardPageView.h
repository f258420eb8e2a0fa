#pragma once

#include "kit/views/View.h"
#include "periodic/WeeklyLessonsViewController.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class WeeklyLessonCardView;
class WeeklyLessonsViewController;

// One page of the weekly tab: four consecutive weeks as cards in a 2 x 2 grid, the first two on top.
// Main thread only.
class WeeklyLessonCardPageView : public kit::View
{
    Q_OBJECT
public:
    static constexpr int kCardCount = 4;

    static WeeklyLessonCardPageView *viewWithSize(const QSizeF &size);

    // Not owned.
    WeeklyLessonsViewController *weeklyLessonsViewController() const;
    void setWeeklyLessonsViewController(WeeklyLessonsViewController *controller) { weeklyLessonsViewController_ = controller; }
    // 0 to 2: the page's place among the container's three.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    // Monday of the page's first week.
    QDateTime firstWeekFirstDayDate() const { return firstWeekFirstDayDate_; }
    void setFirstWeekFirstDayDate(const QDateTime &date) { firstWeekFirstDayDate_ = date; }
    const QList<WeeklyLessonCardView *> &cardViews() const { return cardViews_; }

    // Makes the four cards, one for each week from the first Monday.
    void build();
    WeeklyLessonCardView *initCardAtIndex(int index, const QDateTime &date);
    WeeklyLessonCardView *getFirstWeeklyLessonCardView() const;
    // Null for an index outside the cards.
    WeeklyLessonCardView *getWeeklyLessonCardViewAtIndex(int index) const;

private:
    // ---- WeeklyLessonCardPageView.cpp ----
    explicit WeeklyLessonCardPageView(const QRectF &frame);

    QPointer<WeeklyLessonsViewController> weeklyLessonsViewController_;
    int index_ = 0;
    QDateTime firstWeekFirstDayDate_;
    QList<WeeklyLessonCardView *> cardViews_;
};
