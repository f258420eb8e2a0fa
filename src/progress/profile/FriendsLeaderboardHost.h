#pragma once

namespace kit {
class View;
}

// The screen that shows the learner's friends leaderboard and hosts the popups opened from it
// (another user's profile, the friends search). Following or unfollowing someone changes that
// leaderboard, so the popups ask the host to reload it when they close. Main thread only.
class FriendsLeaderboardHost
{
public:
    virtual ~FriendsLeaderboardHost() = default;

    // The view profile popups are added over.
    virtual kit::View *popupHostView() const = 0;
    // Reloads the friends leaderboard when it is the list shown; nothing otherwise.
    virtual void updateFriendsLeaderboard() = 0;
};
