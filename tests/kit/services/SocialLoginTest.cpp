#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/SocialLogin.h"

#include <gtest/gtest.h>

using kit::FacebookAccount;

// The Facebook log-in outlives the run (it is read back from the stored defaults), and only a real
// change of the profile is announced.
TEST(SocialLogin, FacebookLogInPersistsAndAnnouncesProfileChangesOnce)
{
    int changes = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(FacebookAccount::profileDidChangeNotification,
                                                                      FacebookAccount::notificationSender(),
                                                                      [&](const kit::Notification &) { ++changes; });
    EXPECT_FALSE(FacebookAccount::currentAccessToken());
    EXPECT_FALSE(FacebookAccount::currentProfile());

    FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{"tok-1", {"public_profile", "email"}, "fb-7"});
    FacebookAccount::setCurrentProfile(FacebookAccount::Profile{"fb-7", "Ana"});
    FacebookAccount::setCurrentProfile(FacebookAccount::Profile{"fb-7", "Ana"});
    EXPECT_EQ(changes, 1);

    kit::UserDefaults::resetStandard(); // a new launch reads the stored values again
    ASSERT_TRUE(FacebookAccount::currentAccessToken());
    EXPECT_EQ(FacebookAccount::currentAccessToken()->permissions, QStringList({"public_profile", "email"}));
    EXPECT_EQ(FacebookAccount::currentProfile(), (FacebookAccount::Profile{"fb-7", "Ana"}));

    kit::FacebookLoginManager manager;
    manager.logOut();
    EXPECT_FALSE(FacebookAccount::currentAccessToken());
    EXPECT_FALSE(FacebookAccount::currentProfile());
    EXPECT_EQ(changes, 2);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}
