#include "settings/FriendsConnectViewController.h"

#include "kit/views/View.h"
#include "progress/profile/FriendsLeaderboardHost.h"

FriendsConnectViewController::FriendsConnectViewController() = default;

FriendsConnectViewController::~FriendsConnectViewController() = default;

void FriendsConnectViewController::show() {}

void FriendsConnectViewController::hide()
{
    if (leaderboardViewController_)
        leaderboardViewController_->updateFriendsLeaderboard();
}
