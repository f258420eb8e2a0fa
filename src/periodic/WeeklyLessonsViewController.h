#pragma once

#include "kit/controls/Button.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/text/Label.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <memory>

class PeriodicLessonController;
class WeeklyLessonCardPageView;
class WeeklyLessonCardView;
class WeeklyLessonsDelegate;

// The weekly tab's pages of week cards, four weeks to a page, with the week-based year above them.
// Pages are cut every four weeks from Monday 4 January 2016; three pages are built, the middle one
// holding the chosen week. Main thread only.
class WeeklyLessonsViewController : public kit::ViewController, public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    WeeklyLessonsViewController();
    ~WeeklyLessonsViewController() override;

    // Not owned.
    WeeklyLessonsDelegate *delegate() const { return delegate_; }
    void setDelegate(WeeklyLessonsDelegate *delegate) { delegate_ = delegate; }

    // The selected card; setting it tells the delegate.
    WeeklyLessonCardView *selectedCardView() const;
    void setSelectedCardView(WeeklyLessonCardView *card);

    // Builds the pages around today, or around the week of `date`.
    void initCardPages();
    void initCardPagesWithDate(const QDateTime &date);
    // Rebuilds the pages around the selected card's week and selects the card at the same place.
    void reloadView();

    // Monday 4 January 2016, 00:00: the first week that has weekly lessons, where pages are cut from.
    static QDateTime anchorDate();
    // Monday 00:00 of the first week of the page that holds the week of `date`.
    static QDateTime pageStartForDate(const QDateTime &date);

    // The two buttons over the pages: one page back, and back to the pages around today.
    void onPreviousPageTap();
    void onTodayTap();
    // Replaces the far page by a new one on the other side: 0 one page back, 1 one page forward.
    void scrollWithDirection(int direction);

    kit::Button *buttonPreviousPage() const { return buttonPreviousPage_; }
    kit::Button *buttonToday() const { return buttonToday_; }
    kit::ScrollView *scrollViewYearPages() const { return scrollViewYearPages_; }
    kit::ScrollView *scrollViewCardPages() const { return scrollViewCardPages_; }
    // The three year labels and the three card pages, by index (the middle one is index 1).
    const QList<kit::Label *> &yearPages() const { return yearPages_; }
    const QList<WeeklyLessonCardPageView *> &cardPages() const { return cardPages_; }
    PeriodicLessonController &periodicLessonController() const { return *periodicLessonController_; }
    // The card pages' x offset when the learner's drag began.
    double lastContentOffset() const { return lastContentOffset_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewWillBeginDragging(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    void scrollViewDidEndScrollingAnimation(kit::ScrollView *scrollView) override;

private:
    // ---- WeeklyLessonsViewController.cpp ----
    void layoutViews();
    kit::Label *makeYearLabel(int index, const QDateTime &start);
    WeeklyLessonCardPageView *makeCardPage(int index, const QDateTime &start);
    // Takes the page and its year label out; a selected card on it is kept aside.
    void removePage(int index);
    void removePages();
    // After the learner's drag came to rest: one page forward or back when it moved at all.
    void finishDrag();
    void setCardPagesTakeTouches(bool takeTouches);

    WeeklyLessonsDelegate *delegate_ = nullptr;
    QPointer<WeeklyLessonCardView> selectedCardView_;
    // The selected card once its page was taken away: it stays the selection until another card is
    // selected, so the host can still read its week.
    std::unique_ptr<WeeklyLessonCardView> detachedSelectedCard_;
    std::unique_ptr<PeriodicLessonController> periodicLessonController_;
    QPointer<kit::Button> buttonPreviousPage_;
    QPointer<kit::Button> buttonToday_;
    QPointer<kit::ScrollView> scrollViewYearPages_;
    QPointer<kit::ScrollView> scrollViewCardPages_;
    QList<kit::Label *> yearPages_;
    QList<WeeklyLessonCardPageView *> cardPages_;
    double yearPageWidth_ = 0;
    double cardPageWidth_ = 0;
    double lastContentOffset_ = 0;
    bool dragging_ = false;
    // The previous-page button's slide to the first page is running.
    bool previousPageScrolling_ = false;
    // The size the pages were built for: a new size builds them again.
    QSizeF laidOutSize_;
};
