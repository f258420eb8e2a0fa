#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kit {

// The state of the learner's Facebook log-in on this device: the access token and the profile it
// belongs to. Both persist in the data folder's defaults across launches, like the phone's
// client keeps them; a change of the profile is posted as `profileDidChangeNotification`.
class FacebookAccount
{
public:
    struct AccessToken
    {
        QString tokenString;
        QStringList permissions;
        QString userId;
        bool operator==(const AccessToken &) const = default;
    };
    struct Profile
    {
        QString userId;
        QString name;
        bool operator==(const Profile &) const = default;
    };

    static const QString profileDidChangeNotification;

    static std::optional<AccessToken> currentAccessToken();
    static void setCurrentAccessToken(const std::optional<AccessToken> &token);
    static std::optional<Profile> currentProfile();
    // Posts the change notification when the profile differs from the stored one.
    static void setCurrentProfile(const std::optional<Profile> &profile);
    // The object the change notification comes from.
    static QObject *notificationSender();
};

// Logs the learner in and out of Facebook. The behaviour number says which log-in the phone would
// offer (2: the system account); the desktop has one way, so it is kept but changes nothing.
class FacebookLoginManager
{
public:
    int loginBehavior() const { return loginBehavior_; }
    void setLoginBehavior(int behavior) { loginBehavior_ = behavior; }

    // Forgets the token and the profile.
    void logOut();

private:
    int loginBehavior_ = 0;
};

class GoogleSignIn;

// Told by the Google sign-in client how a sign-in ended.
class GoogleSignInDelegate
{
public:
    virtual ~GoogleSignInDelegate() = default;
    // `serverAuthCode` is null when the sign-in was cancelled or failed (`error` then says why).
    virtual void signIn(GoogleSignIn &signIn, const QString &serverAuthCode, const QString &error) = 0;
};

// The Google sign-in client: one shared instance with a delegate; signed out before every new
// sign-in.
class GoogleSignIn
{
public:
    static GoogleSignIn &sharedInstance();

    GoogleSignInDelegate *delegate() const { return delegate_; }
    void setDelegate(GoogleSignInDelegate *delegate) { delegate_ = delegate; }
    bool hasSignedInUser() const { return signedIn_; }
    void signOut() { signedIn_ = false; }

private:
    GoogleSignIn() = default;
    GoogleSignInDelegate *delegate_ = nullptr;
    bool signedIn_ = false;
};

} // namespace kit
