#pragma once

#include "shell/BaseViewController.h"

class FriendsLeaderboardHost;

// The friends popup over the leaderboard screen: search people by name or e-mail and follow them,
// invite someone by e-mail, or share the invitation link. Its view stays in place at alpha 0 while
// hidden. Main thread only.
class FriendsConnectViewController : public BaseViewController
{
    Q_OBJECT
public:
    FriendsConnectViewController();
    ~FriendsConnectViewController() override;

    // Weak: the screen hosting the popup, asked to reload its friends leaderboard on hide.
    FriendsLeaderboardHost *leaderboardViewController() const { return leaderboardViewController_; }
    void setLeaderboardViewController(FriendsLeaderboardHost *host) { leaderboardViewController_ = host; }

    // Fades in.
    void show();
    // Ends editing, asks the host to reload its friends leaderboard, fades out, then returns to the
    // main face.
    void hide();

private:
    FriendsLeaderboardHost *leaderboardViewController_ = nullptr;
};
