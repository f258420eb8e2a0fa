#pragma once

#include "kit/services/ServiceRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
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

class ViewController;

// Logs the learner in and out of Facebook. The behaviour number says which log-in the phone would
// offer (2: the system account); the desktop has one way, so it is kept but changes nothing.
//
// The desktop has no Facebook app to ask. A log-in is recorded ("logInWithReadPermissions") and
// answered as a tests arranged it (`logInNextAs`, `failNextLogIn`), else as cancelled. A publish
// permission request is recorded ("logInWithPublishPermissions") and granted at once: the
// permissions join the current token's. Tests can have the next one declined or failed. Answers
// come on the main queue, never inside the call.
class FacebookLoginManager
{
public:
    struct LoginResult
    {
        std::optional<FacebookAccount::AccessToken> token; // the token after the log-in; none when cancelled
        QStringList grantedPermissions;
        QStringList declinedPermissions;
        bool isCancelled = false;
    };
    // A null error: the request ended (granted, declined or cancelled, as the result says).
    using LoginHandler = std::function<void(const LoginResult &result, const QString &error)>;

    int loginBehavior() const { return loginBehavior_; }
    void setLoginBehavior(int behavior) { loginBehavior_ = behavior; }

    void logInWithReadPermissions(const QStringList &permissions, ViewController *fromViewController, LoginHandler handler);
    void logInWithPublishPermissions(const QStringList &permissions, ViewController *fromViewController, LoginHandler handler);

    // Forgets the token and the profile.
    void logOut();

    // Tests: the next log-in succeeds with this token and profile, or fails with the message.
    static void logInNextAs(const FacebookAccount::AccessToken &token, const FacebookAccount::Profile &profile);
    static void failNextLogIn(const QString &error);
    // Tests: the next publish permission request is declined by the learner, or fails.
    enum class PublishAnswer { Grant, Decline, Fail };
    static void answerNextPublishRequest(PublishAnswer answer);
    // The calls of every log-in manager.
    static ServiceRecord &record();

private:
    int loginBehavior_ = 0;
};

// The Facebook client's side of the app's life cycle: the launch, activations, links back from a
// log-in and token refreshes are recorded. A link is the client's when its scheme is "fb" followed by
// the app id it was given.
class FacebookApplication : public ServiceRecord
{
public:
    static FacebookApplication &shared();

    void setAppID(const QString &appId);
    // The profile follows the access token when the token changes.
    void enableUpdatesOnAccessTokenChange(bool enable);
    void didFinishLaunching(const QVariantMap &launchOptions);
    // True when the link is the client's.
    bool openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation);
    void activateApp();
    void refreshCurrentAccessToken();

private:
    FacebookApplication() = default;
    void startAfresh() override { appId_.clear(); }
    QString appId_;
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

    // The app's client id and the server's, set at start-up.
    QString clientID() const;
    void setClientID(const QString &clientId);
    QString serverClientID() const;
    void setServerClientID(const QString &clientId);
    // A link back from a sign-in: the client's when its scheme is the client id's reversed form
    // ("com.googleusercontent.apps." and the id's part before ".apps.googleusercontent.com").
    bool handleURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation);

    // The client's calls, for tests.
    static ServiceRecord &record();

private:
    GoogleSignIn() = default;
    GoogleSignInDelegate *delegate_ = nullptr;
    bool signedIn_ = false;
    QString clientId_;
    QString serverClientId_;
};

} // namespace kit
