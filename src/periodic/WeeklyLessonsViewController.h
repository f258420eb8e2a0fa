#pragma once

#include "kit/screens/ViewController.h"

#include <QDateTime>
#include <QPointer>

class WeeklyLessonCardView;
class WeeklyLessonsDelegate;

// The weekly tab's pages of week cards, four weeks to a page, with the week-based year above them.
// Pages are cut every four weeks from Monday 4 January 2016; three pages are built, the middle one
// holding the chosen week. Main thread only.
class WeeklyLessonsViewController : public kit::ViewController
{
    Q_OBJECT
public:
    WeeklyLessonsViewController();
    ~WeeklyLessonsViewController() override;

    // Not owned.
    WeeklyLessonsDelegate *delegate() const { return delegate_; }
    void setDelegate(WeeklyLessonsDelegate *delegate) { delegate_ = delegate; }

    // The selected card; setting it tells the delegate.
    WeeklyLessonCardView *selectedCardView() const { return selectedCardView_; }
    void setSelectedCardView(WeeklyLessonCardView *card);

    // Builds the pages around today, or around the week of `date`.
    void initCardPages();
    void initCardPagesWithDate(const QDateTime &date);
    // Rebuilds the pages around the selected card's week and selects the card at the same place.
    void reloadView();

private:
    // ---- WeeklyLessonsViewController.cpp ----
    WeeklyLessonsDelegate *delegate_ = nullptr;
    QPointer<WeeklyLessonCardView> selectedCardView_;
};
