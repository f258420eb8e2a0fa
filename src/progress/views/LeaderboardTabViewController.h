#pragma once

#include "shell/BaseViewController.h"

#include "kit/controls/Button.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <memory>

class FriendsLeaderboardHost;
class LeaderboardTableViewController;

// The three player leaderboards of one kind (points or streak) side by side in a horizontal
// scroll area behind three tab buttons: the learner's country, the world and the learner's
// friends. Only the country list may load from the start (when the owner allows it); the global
// and friends lists once their tab has been chosen. The result screens lock it on the country
// list. Main thread only.
class LeaderboardTabViewController : public BaseViewController
{
    Q_OBJECT
public:
    // The slide between lists and the move of the tab focus.
    static constexpr double kSwitchDuration = 0.5;
    // Tabs, in the order of their buttons.
    enum Tab : int { CountryTab = 0, GlobalTab = 1, FriendsTab = 2 };

    // 0 points container, 1 streak container.
    explicit LeaderboardTabViewController(int type);
    ~LeaderboardTabViewController() override;

    int type() const { return type_; }
    // 0 points, 1 streak: handed to the three lists with their scopes.
    int leaderboardType() const { return leaderboardType_; }
    void setLeaderboardType(int type);
    // Whether the country list may load; passed to it.
    bool canLoadWebData() const { return canLoadWebData_; }
    void setCanLoadWebData(bool can);
    // Weak: the leaderboard screen profile popups open over; none in result screens.
    FriendsLeaderboardHost *leaderboardViewController() const { return leaderboardViewController_; }
    void setLeaderboardViewController(FriendsLeaderboardHost *host);

    // The tab shown (see Tab).
    int selectedLeaderboardTab() const { return selectedLeaderboardTab_; }
    // Shows the list of that list type (0 friends, 1 country, 2 global).
    void switchToTableViewType(int listType, bool animated);
    // The tab buttons' actions: a tap on the selected tab does nothing.
    void onButtonCountryTap();
    void onButtonGlobalTap();
    void onButtonFriendsTap();

    // Keeps only the country list: no tab bar, the lists moved up into its place.
    void lockOnCountriesLeaderboard();
    // The list of the selected tab (the view is loaded first: the lists are made with it).
    LeaderboardTableViewController *getCurrentActiveTable();
    void reloadCurrentActiveTable();
    // Reloads the friends list when its tab is the one shown (after a follow or unfollow).
    void updateFriendsLeaderboard();

    LeaderboardTableViewController *leaderboardTableViewControllerCountry() const { return country_.get(); }
    LeaderboardTableViewController *leaderboardTableViewControllerGlobal() const { return global_.get(); }
    LeaderboardTableViewController *leaderboardTableViewControllerFriends() const { return friends_.get(); }
    kit::ScrollView *scrollViewLeaderboardTables() const { return scrollViewLeaderboardTables_; }
    kit::View *viewWrapperLeaderboardTables() const { return viewWrapperLeaderboardTables_; }
    kit::View *viewTabButtonsWrapper() const { return viewTabButtonsWrapper_; }
    kit::Button *buttonCountry() const { return buttonCountry_; }
    kit::Button *buttonGlobal() const { return buttonGlobal_; }
    kit::Button *buttonFriends() const { return buttonFriends_; }
    kit::View *viewWhiteLine() const { return viewWhiteLine_; }

    void loadView() override;
    void viewDidLoad() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    void updateTexts() override;
    void unloadViews() override;

private:
    std::shared_ptr<LeaderboardTableViewController> makeList(int listType, int scope, double height);
    void configureList(LeaderboardTableViewController *list, int scope) const;
    void showAllTimeOnly();
    void applyLock();
    kit::Button *buttonForTab(int tab) const;
    LeaderboardTableViewController *listForTab(int tab) const;

    int type_ = 0;
    int leaderboardType_ = 0;
    bool canLoadWebData_ = false;
    bool isLocked_ = false;
    int selectedLeaderboardTab_ = CountryTab;
    FriendsLeaderboardHost *leaderboardViewController_ = nullptr;
    std::shared_ptr<LeaderboardTableViewController> country_;
    std::shared_ptr<LeaderboardTableViewController> global_;
    std::shared_ptr<LeaderboardTableViewController> friends_;
    QPointer<kit::ScrollView> scrollViewLeaderboardTables_;
    QPointer<kit::View> viewWrapperLeaderboardTables_;
    QPointer<kit::View> viewTabButtonsWrapper_;
    QPointer<kit::Button> buttonCountry_;
    QPointer<kit::Button> buttonGlobal_;
    QPointer<kit::Button> buttonFriends_;
    QList<kit::Button *> buttons_;
    QPointer<kit::View> viewWhiteLine_;
    QList<kit::Button *> buttonsFontRegular_;
};
