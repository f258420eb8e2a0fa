#pragma once

#include "progress/LeaderboardEntry.h"
#include "progress/LeaderboardFilter.h"
#include "shell/BaseViewController.h"

#include <QList>
#include <optional>

class FriendsLeaderboardHost;

namespace kit {
class Button;
class SwipeGestureRecognizer;
} // namespace kit

// One leaderboard list: friends (type 0), the learner's country (1), the world (2) or the
// countries ranked against each other (3), with its header choosing the month (or all time) or
// the language. Loads only when its owner allows it and the rows are empty. Main thread only.
class LeaderboardTableViewController : public BaseViewController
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
};
