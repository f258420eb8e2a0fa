#include "kit/services/SocialLogin.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"

#include <utility>

namespace kit {

namespace {

const QString kTokenKey = QStringLiteral("kit.facebook.accessToken");
const QString kProfileKey = QStringLiteral("kit.facebook.profile");

} // namespace

const QString FacebookAccount::profileDidChangeNotification = QStringLiteral("FacebookProfileDidChangeNotification");

std::optional<FacebookAccount::AccessToken> FacebookAccount::currentAccessToken()
{
    const QVariantMap stored = UserDefaults::standard().dictionaryForKey(kTokenKey);
    const QString token = stored.value(QStringLiteral("token")).toString();
    if (token.isEmpty())
        return std::nullopt;
    return AccessToken{token, stored.value(QStringLiteral("permissions")).toStringList(), stored.value(QStringLiteral("userId")).toString()};
}

void FacebookAccount::setCurrentAccessToken(const std::optional<AccessToken> &token)
{
    if (!token) {
        UserDefaults::standard().removeObjectForKey(kTokenKey);
        return;
    }
    UserDefaults::standard().setObject(QVariantMap{{QStringLiteral("token"), token->tokenString},
                                                   {QStringLiteral("permissions"), token->permissions},
                                                   {QStringLiteral("userId"), token->userId}},
                                       kTokenKey);
}

std::optional<FacebookAccount::Profile> FacebookAccount::currentProfile()
{
    const QVariantMap stored = UserDefaults::standard().dictionaryForKey(kProfileKey);
    const QString userId = stored.value(QStringLiteral("userId")).toString();
    if (userId.isEmpty())
        return std::nullopt;
    return Profile{userId, stored.value(QStringLiteral("name")).toString()};
}

void FacebookAccount::setCurrentProfile(const std::optional<Profile> &profile)
{
    if (currentProfile() == profile)
        return;
    if (profile)
        UserDefaults::standard().setObject(QVariantMap{{QStringLiteral("userId"), profile->userId}, {QStringLiteral("name"), profile->name}},
                                           kProfileKey);
    else
        UserDefaults::standard().removeObjectForKey(kProfileKey);
    NotificationCenter::defaultCenter().post(profileDidChangeNotification, notificationSender());
}

QObject *FacebookAccount::notificationSender()
{
    static QObject sender;
    return &sender;
}

void FacebookLoginManager::logOut()
{
    FacebookAccount::setCurrentAccessToken(std::nullopt);
    FacebookAccount::setCurrentProfile(std::nullopt);
}

namespace {

// What tests arranged for the next requests; forgotten with the data folder.
class FacebookLoginRecord : public ServiceRecord
{
public:
    struct NextLogIn
    {
        FacebookAccount::AccessToken token;
        FacebookAccount::Profile profile;
        QString error; // not null: the log-in fails
    };

    void note(const QString &name, const QVariantList &arguments)
    {
        Locker lock(*this);
        record(name, arguments);
    }
    std::optional<NextLogIn> takeNextLogIn()
    {
        Locker lock(*this);
        return std::exchange(nextLogIn_, std::nullopt);
    }
    void setNextLogIn(NextLogIn next)
    {
        Locker lock(*this);
        nextLogIn_ = std::move(next);
    }
    FacebookLoginManager::PublishAnswer takePublishAnswer()
    {
        Locker lock(*this);
        return std::exchange(publishAnswer_, FacebookLoginManager::PublishAnswer::Grant);
    }
    void setPublishAnswer(FacebookLoginManager::PublishAnswer answer)
    {
        Locker lock(*this);
        publishAnswer_ = answer;
    }

private:
    void startAfresh() override
    {
        nextLogIn_.reset();
        publishAnswer_ = FacebookLoginManager::PublishAnswer::Grant;
    }
    std::optional<NextLogIn> nextLogIn_;
    FacebookLoginManager::PublishAnswer publishAnswer_ = FacebookLoginManager::PublishAnswer::Grant;
};

FacebookLoginRecord &facebookLoginRecord()
{
    static FacebookLoginRecord record;
    return record;
}

void answerLater(FacebookLoginManager::LoginHandler handler, FacebookLoginManager::LoginResult result, QString error)
{
    if (handler)
        DispatchQueue::main().async([handler = std::move(handler), result = std::move(result), error] { handler(result, error); });
}

} // namespace

void FacebookLoginManager::logInWithReadPermissions(const QStringList &permissions, ViewController *, LoginHandler handler)
{
    facebookLoginRecord().note(QStringLiteral("logInWithReadPermissions"), {permissions});
    const std::optional<FacebookLoginRecord::NextLogIn> next = facebookLoginRecord().takeNextLogIn();
    if (!next) {
        LoginResult cancelled;
        cancelled.isCancelled = true;
        answerLater(std::move(handler), cancelled, QString());
        return;
    }
    if (!next->error.isNull()) {
        answerLater(std::move(handler), LoginResult{}, next->error);
        return;
    }
    FacebookAccount::setCurrentAccessToken(next->token);
    FacebookAccount::setCurrentProfile(next->profile);
    QStringList declined;
    for (const QString &permission : permissions)
        if (!next->token.permissions.contains(permission))
            declined << permission;
    answerLater(std::move(handler), LoginResult{next->token, next->token.permissions, declined, false}, QString());
}

void FacebookLoginManager::logInWithPublishPermissions(const QStringList &permissions, ViewController *, LoginHandler handler)
{
    facebookLoginRecord().note(QStringLiteral("logInWithPublishPermissions"), {permissions});
    std::optional<FacebookAccount::AccessToken> token = FacebookAccount::currentAccessToken();
    switch (facebookLoginRecord().takePublishAnswer()) {
    case PublishAnswer::Fail:
        answerLater(std::move(handler), LoginResult{}, QStringLiteral("The permission request failed"));
        return;
    case PublishAnswer::Decline:
        answerLater(std::move(handler), LoginResult{token, token ? token->permissions : QStringList(), permissions, false}, QString());
        return;
    case PublishAnswer::Grant:
        break;
    }
    if (!token) {
        answerLater(std::move(handler), LoginResult{}, QStringLiteral("Not logged in to Facebook"));
        return;
    }
    for (const QString &permission : permissions)
        if (!token->permissions.contains(permission))
            token->permissions << permission;
    FacebookAccount::setCurrentAccessToken(token);
    answerLater(std::move(handler), LoginResult{token, token->permissions, {}, false}, QString());
}

void FacebookLoginManager::logInNextAs(const FacebookAccount::AccessToken &token, const FacebookAccount::Profile &profile)
{
    facebookLoginRecord().setNextLogIn({token, profile, QString()});
}

void FacebookLoginManager::failNextLogIn(const QString &error)
{
    facebookLoginRecord().setNextLogIn({{}, {}, error.isNull() ? QStringLiteral("") : error});
}

void FacebookLoginManager::answerNextPublishRequest(PublishAnswer answer) { facebookLoginRecord().setPublishAnswer(answer); }

ServiceRecord &FacebookLoginManager::record() { return facebookLoginRecord(); }

FacebookApplication &FacebookApplication::shared()
{
    static FacebookApplication instance;
    return instance;
}

void FacebookApplication::setAppID(const QString &appId)
{
    Locker lock(*this);
    appId_ = appId;
    record(QStringLiteral("setAppID"), {appId});
}

void FacebookApplication::enableUpdatesOnAccessTokenChange(bool enable)
{
    Locker lock(*this);
    record(QStringLiteral("enableUpdatesOnAccessTokenChange"), {enable});
}

void FacebookApplication::didFinishLaunching(const QVariantMap &launchOptions)
{
    Locker lock(*this);
    record(QStringLiteral("didFinishLaunching"), {launchOptions});
}

bool FacebookApplication::openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation)
{
    Locker lock(*this);
    record(QStringLiteral("openURL"), {url, sourceApplication, annotation});
    return !appId_.isEmpty() && url.scheme().compare(QStringLiteral("fb") + appId_, Qt::CaseInsensitive) == 0;
}

void FacebookApplication::activateApp()
{
    Locker lock(*this);
    record(QStringLiteral("activateApp"));
}

void FacebookApplication::refreshCurrentAccessToken()
{
    Locker lock(*this);
    record(QStringLiteral("refreshCurrentAccessToken"));
}

namespace {

// The Google client's record; the client itself has no data-folder state.
class GoogleRecord : public ServiceRecord
{
public:
    void note(const QString &name, const QVariantList &arguments = {})
    {
        Locker lock(*this);
        record(name, arguments);
    }
};

GoogleRecord &googleRecord()
{
    static GoogleRecord record;
    return record;
}

} // namespace

ServiceRecord &GoogleSignIn::record() { return googleRecord(); }

QString GoogleSignIn::clientID() const { return clientId_; }

void GoogleSignIn::setClientID(const QString &clientId)
{
    clientId_ = clientId;
    googleRecord().note(QStringLiteral("setClientID"), {clientId});
}

QString GoogleSignIn::serverClientID() const { return serverClientId_; }

void GoogleSignIn::setServerClientID(const QString &clientId)
{
    serverClientId_ = clientId;
    googleRecord().note(QStringLiteral("setServerClientID"), {clientId});
}

bool GoogleSignIn::handleURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation)
{
    googleRecord().note(QStringLiteral("handleURL"), {url, sourceApplication, annotation});
    const QString suffix = QStringLiteral(".apps.googleusercontent.com");
    if (!clientId_.endsWith(suffix))
        return false;
    const QString scheme = QStringLiteral("com.googleusercontent.apps.") + clientId_.left(clientId_.size() - suffix.size());
    return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

GoogleSignIn &GoogleSignIn::sharedInstance()
{
    static GoogleSignIn instance;
    return instance;
}

} // namespace kit

// ---- Provider set-up (the flows come next) ----

namespace kit {

namespace {

OAuthEndpoints &facebookEndpoints()
{
    static OAuthEndpoints endpoints;
    return endpoints;
}

QUrl &facebookGraphAddress()
{
    static QUrl address;
    return address;
}

} // namespace

void FacebookLoginManager::setEndpoints(const OAuthEndpoints &endpoints) { facebookEndpoints() = endpoints; }

OAuthEndpoints FacebookLoginManager::endpoints() { return facebookEndpoints(); }

void FacebookLoginManager::setGraphAddress(const QUrl &address) { facebookGraphAddress() = address; }

void GoogleSignIn::signOut() { signedIn_ = false; }

ViewController *GoogleSignIn::presentingViewController() const { return presenting_; }

void GoogleSignIn::setPresentingViewController(ViewController *controller) { presenting_ = controller; }

void GoogleSignIn::signIn()
{
    googleRecord().note(QStringLiteral("signIn"));
    if (GoogleSignInDelegate *delegate = delegate_)
        DispatchQueue::main().async([this, delegate] { delegate->signIn(*this, std::nullopt, QStringLiteral("The sign-in was cancelled.")); });
}

void GoogleSignIn::setEndpoints(const OAuthEndpoints &endpoints) { endpoints_ = endpoints; }

OAuthEndpoints GoogleSignIn::endpoints() const { return endpoints_; }

} // namespace kit
