#pragma once

#include "kit/views/View.h"
#include "server/ZentraUser.h"

#include <QList>

class FriendsLeaderboardHost;
class ZentraUserProfileView;

class ZentraUserProfileViewDelegate
{
public:
    virtual ~ZentraUserProfileViewDelegate() = default;
    // The popup has faded out; the opener removes it.
    virtual void zentraUserProfileViewDidClose(ZentraUserProfileView *view) = 0;
};

// Another user's profile over the leaderboard screen: picture, name, country, the languages the
// user learns, level, points and streak, and a follow button. Main thread only.
class ZentraUserProfileView : public kit::View
{
    Q_OBJECT
public:
    ZentraUserProfileView();
    ~ZentraUserProfileView() override;

    const ZentraUser &zentraUser() const { return zentraUser_; }
    void setZentraUser(const ZentraUser &user) { zentraUser_ = user; }
    // Weak.
    ZentraUserProfileViewDelegate *delegate() const { return delegate_; }
    void setDelegate(ZentraUserProfileViewDelegate *delegate) { delegate_ = delegate; }
    // Weak: asked to reload its friends leaderboard when the popup closes; none from elsewhere.
    FriendsLeaderboardHost *leaderboardViewController() const { return leaderboardViewController_; }
    void setLeaderboardViewController(FriendsLeaderboardHost *host) { leaderboardViewController_ = host; }

    // Fills the popup from the user given.
    void loadView();
    // Fades out, then tells the delegate.
    void close();
    // A follow or unfollow request is under way.
    bool isConnecting() const { return isConnecting_; }

private:
    ZentraUser zentraUser_;
    ZentraUserProfileViewDelegate *delegate_ = nullptr;
    FriendsLeaderboardHost *leaderboardViewController_ = nullptr;
    bool isConnecting_ = false;
};
