#pragma once

#include "kit/screens/ViewController.h"
#include "kit/services/OAuthSignIn.h"
#include "kit/services/ServiceRecord.h"
#include "kit/views/View.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace kit {

class ViewController;

// The state of the learner's Facebook log-in on this device: the access token and the profile it
// belongs to. Both persist across launches in an owner-only (0600) file, Library/FacebookLogIn.json
// of the data folder, read back when the data folder is (re)opened; a change of the profile is
// posted as `profileDidChangeNotification`. Main thread only.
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
//
// A log-in is an OAuth2 authorization-code flow with PKCE (see OAuthSignIn) against the provider's
// endpoints: the page opens through URLOpener, the answer comes back to a handler on 127.0.0.1,
// the code is exchanged for the token, and the graph's "me" gives the profile (id, name). The
// token's granted permissions are the scopes the token reply names. A publish permission request
// runs the same flow with the token's permissions and the extra scopes; those the reply lacks are
// declined. Answers come on the main queue, never inside the call. A new log-in ends one still
// waiting for the provider as cancelled.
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

    // Where the flow goes: the provider's endpoints and the app's client id, set at start-up. A
    // source is asked at each log-in, so an address override made later still applies.
    static void setEndpoints(const OAuthEndpoints &endpoints);
    static void setEndpoints(std::function<OAuthEndpoints()> source);
    static OAuthEndpoints endpoints();
    // The graph address "me" is asked at after a log-in (fixed, or asked at each log-in).
    static void setGraphAddress(const QUrl &address);
    static void setGraphAddress(std::function<QUrl()> source);
    static QUrl graphAddress();
    // The calls of every log-in manager.
    static ServiceRecord &record();

private:
    void logIn(const QString &operation, const QStringList &scopes, const QStringList &asked, LoginHandler handler);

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

// The learner a Google sign-in signed in: the user id from the provider's user info and a one-time
// code for the app's server (issued for the server client id), null when none came.
struct GoogleUser
{
    QString userId;
    QString serverAuthCode;
};

// Told by the Google sign-in client how a sign-in ended.
class GoogleSignInDelegate
{
public:
    virtual ~GoogleSignInDelegate() = default;
    // No user when the sign-in was cancelled or failed (`error` then says why).
    virtual void signIn(GoogleSignIn &signIn, const std::optional<GoogleUser> &user, const QString &error) = 0;
};

// The Google sign-in client: one shared instance with a delegate; signed out before every new
// sign-in. A sign-in is the same authorization-code flow as Facebook's, with the scopes "openid
// email profile"; the user id comes from the provider's user info. Its end reaches the delegate
// once, on the main queue; a new sign-in ends one still waiting for the provider as cancelled.
class GoogleSignIn
{
public:
    static GoogleSignIn &sharedInstance();

    GoogleSignInDelegate *delegate() const { return delegate_; }
    void setDelegate(GoogleSignInDelegate *delegate) { delegate_ = delegate; }
    bool hasSignedInUser() const { return signedIn_; }
    void signOut();
    // The screen the sign-in is started from (weak).
    ViewController *presentingViewController() const;
    void setPresentingViewController(ViewController *controller);
    // Starts a sign-in; the delegate hears how it ended.
    void signIn();
    // Where the flow goes, set at start-up; `userInfoURL` gives the user id. A source is asked at
    // each sign-in, so an address override made later still applies.
    void setEndpoints(const OAuthEndpoints &endpoints);
    void setEndpoints(std::function<OAuthEndpoints()> source);
    OAuthEndpoints endpoints() const;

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
    void signInEnded(const std::optional<GoogleUser> &user, const QString &error);

    GoogleSignInDelegate *delegate_ = nullptr;
    bool signedIn_ = false;
    QPointer<ViewController> presenting_;
    std::function<OAuthEndpoints()> endpoints_;
    QPointer<OAuthSignIn> pending_;
    QString clientId_;
    QString serverClientId_;
};

} // namespace kit
