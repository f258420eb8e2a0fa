#pragma once

#include "progress/LeaderboardEntry.h"
#include "progress/LeaderboardFilter.h"
#include "progress/profile/ZentraUserProfileView.h"
#include "shell/BaseViewController.h"

#include "kit/animation/AnimationDelegate.h"
#include "kit/controls/ActivityIndicatorView.h"
#include "kit/images/Image.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

class FriendsLeaderboardHost;

namespace kit {
class Button;
class Label;
class SwipeGestureRecognizer;
class View;
} // namespace kit

// One leaderboard list: friends (type 0), the learner's country (1), the world (2) or the
// countries ranked against each other (3), with its header choosing the month (or all time) or
// the language. Loads only when its owner allows it and the rows are empty. Main thread only.
class LeaderboardTableViewController : public BaseViewController,
                                       public kit::TableViewDataSource,
                                       public kit::TableViewDelegate,
                                       public ZentraUserProfileViewDelegate,
                                       public kit::AnimationDelegate
{
    Q_OBJECT
public:
    LeaderboardTableViewController(int type, double height);
    ~LeaderboardTableViewController() override;

    int type() const { return type_; }
    // 0 players, 1 countries.
    int leaderboardCategory() const { return leaderboardCategory_; }
    void setLeaderboardCategory(int category) { leaderboardCategory_ = category; }
    // 0 points, 1 streak (which also hides the header's right button).
    int leaderboardType() const { return leaderboardType_; }
    void setLeaderboardType(int type);
    // 0 friends, 1 country, 2 global.
    int leaderboardScope() const { return leaderboardScope_; }
    void setLeaderboardScope(int scope) { leaderboardScope_ = scope; }
    bool canLoadDataFromWeb() const { return canLoadDataFromWeb_; }
    void setCanLoadDataFromWeb(bool can) { canLoadDataFromWeb_ = can; }
    // The compact style of the result screens.
    bool isLearningUnitCompleteStyle() const { return isLearningUnitCompleteStyle_; }
    void setIsLearningUnitCompleteStyle(bool style);
    // Weak: the screen profile popups open over; none inside result screens.
    FriendsLeaderboardHost *leaderboardViewController() const { return leaderboardViewController_; }
    void setLeaderboardViewController(FriendsLeaderboardHost *host) { leaderboardViewController_ = host; }

    // Empties the list and loads again when allowed.
    void reloadTableData();
    LeaderboardFilter getCurrentLeaderboardFilter() const;
    // The rows shown; none while nothing is loaded.
    const std::optional<QList<LeaderboardEntry>> &leaderboardEntries() const { return leaderboardEntries_; }

    // The header's buttons (left steps back, right forward) and swipes.
    kit::Button *buttonLeft() const { return buttonLeft_; }
    kit::Button *buttonRight() const { return buttonRight_; }
    kit::SwipeGestureRecognizer *leftSwipeGestureRecognizer() const { return leftSwipeGestureRecognizer_; }
    kit::SwipeGestureRecognizer *rightSwipeGestureRecognizer() const { return rightSwipeGestureRecognizer_; }
    void buttonLeftTapped();
    void buttonRightTapped();

    void updateData() override;
    void updateTexts() override;
    void updateProgress() override;
    void unloadViews() override;

    // ---- Added after the first shape: the list ----------------------------------------------------
    // The reuse identifiers of the rows on phones and on the pad.
    static const QString kCellIdentifier;
    static const QString kCellIdentifierPad;
    // The key of the list's push transition when the period changes.
    static const QString kReloadAnimationKey;

    // The result screens' selection: the first three rows and the learner's own wherever it ranks
    // (the first four when the learner is among them); three rows when the learner is missing.
    static QList<LeaderboardEntry> compactSelection(const QList<LeaderboardEntry> &entries);

    // Starts a load of the current filter's rows (served from the stored rows without a connection).
    void loadDataFromWeb();
    // Reloads the list, inside a 0.35 s cross-dissolve when animated.
    void reloadTableDataAnimated(bool animated);
    // False from the start of a load until its answer has been taken in.
    bool isWebDataLoaded() const { return isWebDataLoaded_; }

    kit::TableView *tableView() const { return tableView_; }
    // The list's container; it carries the swipe recognisers.
    kit::View *viewWrapperTableView() const { return viewWrapperTableView_; }
    kit::ActivityIndicatorView *indicatorLoading() const { return indicatorLoading_; }
    // The profile popup this list opened last, or nullptr.
    ZentraUserProfileView *currentZentraUserProfileView() const { return currentZentraUserProfileView_; }

    void viewDidLoad() override;
    void loadViews() override;

    int numberOfRowsInSection(kit::TableView *tableView, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    void zentraUserProfileViewDidClose(ZentraUserProfileView *view) override;
    // The end of the list's push transition: the new period loads.
    void animationDidStop(kit::Animation &animation, bool finished) override;

    // ---- Added after the first shape: the header ----------------------------------------------------
    // The earliest month a month table shows.
    static QDate limitDate();

    // All time in a month table, all languages in the friends table.
    bool isOnAllTime() const { return isOnAllTime_; }
    // Today's month (0 January to 11 December) and year, read when the header loads.
    int currentMonthIndex() const { return currentMonthIndex_; }
    int currentYear() const { return currentYear_; }
    // The month shown; one after today's while a month table is on all time.
    int currentVisibleMonthIndex() const { return currentVisibleMonthIndex_; }
    int currentVisibleYear() const { return currentVisibleYear_; }
    bool canScrollToLeft() const { return canScrollToLeft_; }
    bool canScrollToRight() const { return canScrollToRight_; }
    bool isCurrentMonth() const;
    int convertMonthIndexToBackwardYear() const;
    int convertMonthIndexToForwardYear() const;

    // A swipe to the right steps back, to the left forward, when allowed.
    void handleTableViewWrapperSwipe(kit::SwipeGestureRecognizer *recognizer);
    // 0 left, 1 right: the swipe flag and the button's look.
    void enableButton(int index);
    void disableButton(int index);
    // The enabled or disabled look only; the swipe flags stay.
    void setButton(kit::Button *button, bool enabled);

    void updateCentralLabelsTexts();
    void positionCentralLabels();
    // 1 forward, 2 back.
    void animateCentralLabelsInDirection(int direction);
    void animateTableCellsInDirection(int direction);

    // The header's background, its three sliding labels (previous, shown, next) and the time left
    // in the current month.
    kit::View *viewTableActions() const { return viewTableActions_; }
    kit::View *viewWrapperLabelCentral() const { return viewWrapperLabelCentral_; }
    kit::Label *labelCentral1() const { return labelCentral1_; }
    kit::Label *labelCentral2() const { return labelCentral2_; }
    kit::Label *labelCentral3() const { return labelCentral3_; }
    kit::View *viewWrapperTimeLeft() const { return viewWrapperTimeLeft_; }
    kit::Label *labelTimeLeftText() const { return labelTimeLeftText_; }
    kit::Label *labelTimeLeft() const { return labelTimeLeft_; }
    // The "arrow" picture mirrored: the right button's look on an earlier month.
    const kit::Image &imageArrowFlipped() const { return imageArrowFlipped_; }

private:
    // The list (LeaderboardTableViewController.cpp).
    void buildViews();
    void takeInAnswer(const LeaderboardFilter &filter, const QList<LeaderboardEntry> &entries);
    void takeInFailure(const LeaderboardFilter &filter);
    void openProfileForEntry(const LeaderboardEntry &entry);
    void removeCurrentProfileView();

    // The header (LeaderboardTableViewControllerHeader.cpp).
    void buildHeader();
    void setUpHeader();
    void stepMonthForward();
    void stepMonthBack();
    void stepFriendsForward();
    void stepFriendsBack();
    QString monthName(int index) const;

private:
    int type_ = 0;
    int leaderboardCategory_ = 0;
    int leaderboardType_ = 0;
    int leaderboardScope_ = 0;
    bool canLoadDataFromWeb_ = false;
    bool isLearningUnitCompleteStyle_ = false;
    FriendsLeaderboardHost *leaderboardViewController_ = nullptr;
    std::optional<QList<LeaderboardEntry>> leaderboardEntries_;
    kit::Button *buttonLeft_ = nullptr;
    kit::Button *buttonRight_ = nullptr;
    kit::SwipeGestureRecognizer *leftSwipeGestureRecognizer_ = nullptr;
    kit::SwipeGestureRecognizer *rightSwipeGestureRecognizer_ = nullptr;

    double height_ = 0;
    bool isWebDataLoaded_ = false;
    QPointer<kit::TableView> tableView_;
    kit::View *viewWrapperTableView_ = nullptr;
    QPointer<kit::ActivityIndicatorView> indicatorLoading_;
    QPointer<ZentraUserProfileView> currentZentraUserProfileView_;

    int currentMonthIndex_ = 0;
    int currentYear_ = 0;
    int currentVisibleMonthIndex_ = 0;
    int currentVisibleYear_ = 0;
    bool isOnAllTime_ = false;
    bool canScrollToLeft_ = false;
    bool canScrollToRight_ = false;
    QStringList monthNames_;
    QString allTimeText_;
    QString languageText_;
    QString tabText_;
    double centerLabelTop_ = 0;
    kit::Image imageArrowFlipped_;
    kit::View *viewTableActions_ = nullptr;
    kit::View *viewWrapperLabelCentral_ = nullptr;
    kit::Label *labelCentral1_ = nullptr;
    kit::Label *labelCentral2_ = nullptr;
    kit::Label *labelCentral3_ = nullptr;
    kit::View *viewWrapperTimeLeft_ = nullptr;
    kit::Label *labelTimeLeftText_ = nullptr;
    kit::Label *labelTimeLeft_ = nullptr;
    QList<kit::Button *> buttonsNavigation_;
    QList<QObject *> viewCollectionTableActions_;
    QList<QObject *> labelsFontRegular_;
    QList<QObject *> buttonsFontRegular_;
};
