#pragma once

#include "progress/profile/FriendsLeaderboardHost.h"
#include "progress/profile/LeaderboardXPProgressView.h"
#include "shell/BaseViewController.h"
#include "shell/TabBarButtonView.h"
#include "toolkit/controls/ToggleButton.h"
#include "toolkit/controls/ToggleButtonDataSource.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class FriendsConnectViewController;
class LeaderboardTabViewController;
class LeaderboardTableViewController;
class QuickLanguageSelectViewController;

// The leaderboard tab of the home screen: the learner's points, level and streak on top, and one
// of three leaderboards below — players by points, players by streak (each a tab container of
// country, global and friends lists) or the countries ranked against each other, chosen by the
// points and streak buttons and the toggle. Hosts the language switcher, the friends popup and the
// profile popups the lists open. Its hooks do nothing while another tab is shown, so it catches
// up when selected again. Main thread only.
class LeaderboardViewController : public BaseViewController,
                                  public TabBarButtonView,
                                  public ToggleButtonDataSource,
                                  public FriendsLeaderboardHost
{
    Q_OBJECT
public:
    // One leaderboard fading out, or in.
    static constexpr double kFadeDuration = 0.4;
    // The scale a leaderboard fades out to and in from.
    static constexpr double kFadeScale = 0.9;
    // The points and streak buttons' change of look.
    static constexpr double kFilterDuration = 0.3;
    static constexpr double kToggleDuration = 0.6;

    LeaderboardViewController();
    ~LeaderboardViewController() override;

    // Weak: the home screen holds this screen.
    kit::ViewController *mainViewController() const { return mainViewController_; }
    void setMainViewController(kit::ViewController *controller) { mainViewController_ = controller; }
    bool isSelected() const override { return isSelected_; }
    void setIsSelected(bool selected) override { isSelected_ = selected; }
    void tabBarViewDidAppear() override;
    // Closes the language switcher, the friends popup and any profile popup of the lists.
    void tabBarViewWillDisappear() override;

    // The toggle's parts: 0 the learner's picture, 1 the globe.
    kit::View *viewForToggleButtonPart(int part, double side) override;

    kit::View *popupHostView() const override;
    // Reloads the friends list of the players' leaderboard shown, when that list is its tab.
    void updateFriendsLeaderboard() override;

    // Actions; the sort buttons and the toggle do nothing while a switch is under way.
    void onChooseLanguageTap();
    void onFriendsConnectTap();
    void onButtonPointsTap();
    void onButtonStreakTap();
    void onToggleButtonTap();

    // Which leaderboard is shown: at most one is true.
    bool isSortByPoints() const { return isSortByPoints_; }
    bool isSortByStreak() const { return isSortByStreak_; }
    bool isSortByCountryTop() const { return isSortByCountryTop_; }
    bool isAnimationsRunning() const { return isAnimationsRunning_; }
    // The players' leaderboard shown before the countries (the toggle returns to it).
    kit::View *viewLastSorting() const { return viewLastSorting_; }

    LeaderboardTabViewController *leaderboardTabViewControllerPoints() const { return points_.get(); }
    LeaderboardTabViewController *leaderboardTabViewControllerStreak() const { return streak_.get(); }
    LeaderboardTableViewController *leaderboardTableViewControllerCountryTop() const { return countryTop_.get(); }
    // The popups, made on their first use.
    QuickLanguageSelectViewController *quickLanguageSelectViewController() const { return quickLanguageSelectViewController_.get(); }
    FriendsConnectViewController *friendsConnectViewController() const { return friendsConnectViewController_.get(); }

    kit::View *viewContent() const { return viewContent_; }
    kit::View *viewWrapperLeaderboardTabViewPoints() const { return viewWrapperLeaderboardTabViewPoints_; }
    kit::View *viewWrapperLeaderboardTabViewStreak() const { return viewWrapperLeaderboardTabViewStreak_; }
    kit::View *viewWrapperLeaderboardTableViewCountryTop() const { return viewWrapperLeaderboardTableViewCountryTop_; }
    kit::View *viewChooseLanguageButton() const { return viewChooseLanguageButton_; }
    kit::ImageView *imageViewTargetFlag() const { return imageViewTargetFlag_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    ToggleButton *buttonToggle() const { return buttonToggle_; }
    kit::View *viewPoints() const { return viewPoints_; }
    kit::Label *labelNumberPoints() const { return labelNumberPoints_; }
    kit::Label *labelTextPoints() const { return labelTextPoints_; }
    kit::Button *buttonPoints() const { return buttonPoints_; }
    LeaderboardXPProgressView *viewLeaderboardXP() const { return viewLeaderboardXP_; }
    kit::View *viewStreak() const { return viewStreak_; }
    kit::Label *labelNumberStreak() const { return labelNumberStreak_; }
    kit::Label *labelTextStreak() const { return labelTextStreak_; }
    kit::Button *buttonStreak() const { return buttonStreak_; }
    kit::Button *buttonFriendsConnect() const { return buttonFriendsConnect_; }

    void loadView() override;
    void viewDidLoad() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    void updateTexts() override;
    void updateProgress() override;

private:
    using Completion = std::function<void()>;

    void loadLayout();
    void loadHeader(double width);
    void loadLeaderboards();
    void setFilterView(kit::View *view, kit::Label *label, bool active, bool animated, Completion completion);
    void setPointsFilterActive(bool active, bool animated);
    void setStreakFilterActive(bool active, bool animated);
    void fadeOutView(kit::View *view, Completion completion);
    void fadeInView(kit::View *view);
    void animateLostFocusForCurrentActiveSortControlButtonWithCompletion(Completion completion);
    void reloadShownPlayersList(kit::View *wrapper);

    kit::ViewController *mainViewController_ = nullptr;
    bool isSelected_ = false;
    bool isSortByPoints_ = false;
    bool isSortByStreak_ = false;
    bool isSortByCountryTop_ = false;
    bool isAnimationsRunning_ = false;
    // Wrapper fades under way: a switch is over only when the last one has ended.
    int runningFades_ = 0;
    QPointer<kit::View> viewLastSorting_;

    std::shared_ptr<LeaderboardTabViewController> points_;
    std::shared_ptr<LeaderboardTabViewController> streak_;
    std::shared_ptr<LeaderboardTableViewController> countryTop_;
    std::shared_ptr<QuickLanguageSelectViewController> quickLanguageSelectViewController_;
    std::shared_ptr<FriendsConnectViewController> friendsConnectViewController_;

    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::View> viewContent_;
    QPointer<kit::View> viewChooseLanguageButton_;
    QPointer<kit::ImageView> imageViewTargetFlag_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Button> buttonFriendsConnect_;
    QPointer<ToggleButton> buttonToggle_;
    QPointer<kit::View> viewPoints_;
    QPointer<kit::Label> labelNumberPoints_;
    QPointer<kit::Label> labelTextPoints_;
    QPointer<kit::Button> buttonPoints_;
    QPointer<LeaderboardXPProgressView> viewLeaderboardXP_;
    QPointer<kit::View> viewStreak_;
    QPointer<kit::ImageView> imageViewStreak_;
    QPointer<kit::Label> labelNumberStreak_;
    QPointer<kit::Label> labelTextStreak_;
    QPointer<kit::Button> buttonStreak_;
    QPointer<kit::View> viewWrapperLeaderboardTabViewPoints_;
    QPointer<kit::View> viewWrapperLeaderboardTabViewStreak_;
    QPointer<kit::View> viewWrapperLeaderboardTableViewCountryTop_;
    QList<kit::Label *> labelsFontRegular_;
    QList<kit::Label *> labelsFontLight_;
};
