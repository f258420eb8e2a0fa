/*
 * Runs the Facebook and Google sign-ins and keeps the Facebook log-in on disk. Both take the same
 * path: note the call, cancel a flow still pending, start a new OAuthSignIn, then use the granted
 * token in getWithToken() to learn the user's id. Facebook's result goes into FacebookLoginRecord,
 * whose state follows the data folder, and then to the caller's handler; Google's sets a flag and
 * goes to the delegate. Endpoints and the graph address have to be set before a log-in, because an
 * unset source gives default-constructed values.
 */
#include "kit/services/SocialLogin.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/StoredFile.h"
#include "kit/services/ServiceNetwork.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <utility>

namespace kit {

namespace {

// The Facebook client's record and its log-in state, kept per data folder: opening a data folder
// (a launch) reads the state back from its file.
class FacebookLoginRecord : public ServiceRecord
{
public:
    // The base class keeps Locker and record() protected, so the log-in managers write through
    // this wrapper, which takes the lock record() needs.
    void note(const QString &name, const QVariantList &arguments)
    {
        Locker lock(*this);
        record(name, arguments);
    }
    std::optional<FacebookAccount::AccessToken> token() const
    {
        Locker lock(*this);
        return token_;
    }
    std::optional<FacebookAccount::Profile> profile() const
    {
        Locker lock(*this);
        return profile_;
    }
    void setToken(const std::optional<FacebookAccount::AccessToken> &token)
    {
        Locker lock(*this);
        // An equal token costs no file write. Permissions compare in order, so the same names in
        // another order count as a change and are saved.
        if (token_ == token)
            return;
        token_ = token;
        save();
    }
    // Whether the profile changed.
    bool setProfile(const std::optional<FacebookAccount::Profile> &profile)
    {
        Locker lock(*this);
        if (profile_ == profile)
            return false;
        profile_ = profile;
        save();
        return true;
    }

    // The log-in waiting for the provider, ended when another starts.
    QPointer<OAuthSignIn> pending;

private:
    static QString path() { return AppPaths::libraryDirectory() + QStringLiteral("/FacebookLogIn.json"); }

    void startAfresh() override
    {
        // Both are cleared before the file is read, so a folder without a stored log-in does not
        // inherit the previous folder's. This runs inside the Locker's constructor, with the mutex
        // already held.
        token_.reset();
        profile_.reset();
        const std::optional<QJsonObject> stored = StoredFile::readJsonObject(path(), "FacebookAccount", "the Facebook log-in is forgotten");
        if (!stored)
            return;
        const QJsonObject token = stored->value(QStringLiteral("token")).toObject();
        // A missing section reads as an empty object and so as an empty string here. A token
        // without text is treated as no token, whatever permissions or user id stand beside it.
        if (!token.value(QStringLiteral("token")).toString().isEmpty()) {
            QStringList permissions;
            for (const QJsonValue &permission : token.value(QStringLiteral("permissions")).toArray())
                permissions << permission.toString();
            token_ = FacebookAccount::AccessToken{token.value(QStringLiteral("token")).toString(), permissions,
                                                  token.value(QStringLiteral("userId")).toString()};
        }
        const QJsonObject profile = stored->value(QStringLiteral("profile")).toObject();
        // The user id decides whether there is a profile; an empty name is accepted.
        if (!profile.value(QStringLiteral("userId")).toString().isEmpty())
            profile_ = FacebookAccount::Profile{profile.value(QStringLiteral("userId")).toString(), profile.value(QStringLiteral("name")).toString()};
    }

    // Under the lock. The file holds a credential: only its owner may read it.
    void save()
    {
        // Once both are gone the file is removed, so no credential stays on disk after a log-out.
        // With just one of them set, the file is written with that section alone.
        if (!token_ && !profile_) {
            QFile::remove(path());
            return;
        }
        QJsonObject stored;
        if (token_)
            stored.insert(QStringLiteral("token"), QJsonObject{{QStringLiteral("token"), token_->tokenString},
                                                               {QStringLiteral("permissions"), QJsonArray::fromStringList(token_->permissions)},
                                                               {QStringLiteral("userId"), token_->userId}});
        if (profile_)
            stored.insert(QStringLiteral("profile"), QJsonObject{{QStringLiteral("userId"), profile_->userId}, {QStringLiteral("name"), profile_->name}});
        // The folder may not exist yet in a new data folder. If writing fails, the values in
        // memory still stand, since the setters assign them before saving.
        QDir().mkpath(AppPaths::libraryDirectory());
        QString error;
        if (!StoredFile::writeOwnerOnly(path(), QJsonDocument(stored).toJson(QJsonDocument::Compact), &error))
            qWarning("FacebookAccount: the log-in could not be saved (%s); it lasts until the app quits", qPrintable(error));
    }

    std::optional<FacebookAccount::AccessToken> token_;
    std::optional<FacebookAccount::Profile> profile_;
};

FacebookLoginRecord &facebookLoginRecord()
{
    static FacebookLoginRecord record;
    return record;
}

} // namespace

const QString FacebookAccount::profileDidChangeNotification = QStringLiteral("FacebookProfileDidChangeNotification");

std::optional<FacebookAccount::AccessToken> FacebookAccount::currentAccessToken() { return facebookLoginRecord().token(); }

void FacebookAccount::setCurrentAccessToken(const std::optional<AccessToken> &token) { facebookLoginRecord().setToken(token); }

std::optional<FacebookAccount::Profile> FacebookAccount::currentProfile() { return facebookLoginRecord().profile(); }

void FacebookAccount::setCurrentProfile(const std::optional<Profile> &profile)
{
    // setProfile() has released its lock when it returns, so the notification is posted without
    // the record's mutex held. Setting an equal profile posts nothing.
    if (facebookLoginRecord().setProfile(profile))
        NotificationCenter::defaultCenter().post(profileDidChangeNotification, notificationSender());
}

QObject *FacebookAccount::notificationSender()
{
    // The object carries no data; its fixed address is what identifies the sender to observers.
    static QObject sender;
    return &sender;
}

void FacebookLoginManager::logOut()
{
    // The token goes first, so an observer of the profile change already finds no token. The first
    // call saves a file with the profile alone, if there is one, and the second removes the file.
    FacebookAccount::setCurrentAccessToken(std::nullopt);
    FacebookAccount::setCurrentProfile(std::nullopt);
}

namespace {

std::function<OAuthEndpoints()> &facebookEndpoints()
{
    // An empty function means that no source was set, which endpoints() checks before calling it.
    // Being a function-local static, it is ready even if used during static initialisation.
    static std::function<OAuthEndpoints()> endpoints;
    return endpoints;
}

std::function<QUrl()> &facebookGraphAddress()
{
    static std::function<QUrl()> address;
    return address;
}

// A GET with the token as a Bearer credential; the JSON object of a 2xx reply, else why not.
void getWithToken(const QUrl &url, const QString &token, std::function<void(const QJsonObject &object, const QString &error)> done)
{
    // The host test catches an unset graph address: logIn() has by then turned it into
    // "/me?fields=id,name", which is a valid relative URL but names no server. The error is still
    // queued, so the callback never runs inside this call.
    if (!url.isValid() || url.host().isEmpty()) {
        DispatchQueue::main().async([done = std::move(done)] { done({}, QStringLiteral("no address to ask")); });
        return;
    }
    QNetworkRequest request = serviceRequest(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = serviceNetwork().get(request);
    // The reply is its own context object, so the connection ends with it. It is released with
    // deleteLater() because it is still emitting the signal that runs this code.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        QString error;
        // Status 0 means no HTTP answer arrived, so the transport's own message is used; a 404
        // gives "HTTP 404". The body's form matters only after a 2xx status.
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
            error = status != 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        else if (!document.isObject())
            error = QStringLiteral("the reply is not a JSON object");
        // A null error is the mark of success for the callers, so the object is left empty
        // whenever an error is set.
        const QJsonObject object = error.isNull() ? document.object() : QJsonObject();
        DispatchQueue::main().async([done, object, error] { done(object, error); });
    });
}

} // namespace

void FacebookLoginManager::logInWithReadPermissions(const QStringList &permissions, ViewController *, LoginHandler handler)
{
    facebookLoginRecord().note(QStringLiteral("logInWithReadPermissions"), {permissions});
    logIn(QStringLiteral("log-in"), permissions, permissions, std::move(handler));
}

void FacebookLoginManager::logInWithPublishPermissions(const QStringList &permissions, ViewController *, LoginHandler handler)
{
    facebookLoginRecord().note(QStringLiteral("logInWithPublishPermissions"), {permissions});
    // The new token is to hold what the current one holds as well.
    QStringList scopes;
    if (const std::optional<FacebookAccount::AccessToken> token = FacebookAccount::currentAccessToken())
        scopes = token->permissions;
    // Names already in the list are skipped: holding "email" and asking for "email" and "posts"
    // gives the scopes "email", "posts". The asked list is passed on unchanged, so the declined
    // ones are worked out from this request alone.
    for (const QString &permission : permissions)
        if (!scopes.contains(permission))
            scopes << permission;
    logIn(QStringLiteral("permission request"), scopes, permissions, std::move(handler));
}

// Shared by both kinds of log-in. The scopes are what the provider is asked for; the asked
// permissions decide what is reported as declined; the operation only words the error messages.
void FacebookLoginManager::logIn(const QString &operation, const QStringList &scopes, const QStringList &asked, LoginHandler handler)
{
    FacebookLoginRecord &state = facebookLoginRecord();
    // A QPointer, so a flow that has already been deleted reads as null and is not cancelled.
    if (state.pending)
        state.pending->cancel();
    auto *signIn = new OAuthSignIn(endpoints(), scopes);
    state.pending = signIn;
    const QUrl graph = graphAddress();
    signIn->start([signIn, operation, asked, graph, handler = std::move(handler)](const OAuthSignIn::Result &result) {
        // The flow is still running this callback, so it is deleted later, from the event loop.
        signIn->deleteLater();
        const auto answer = [handler](const LoginResult &login, const QString &error) {
            if (handler)
                handler(login, error);
        };
        LoginResult declined;
        // Every ending without a log-in reports all asked permissions as declined and carries no
        // token. A cancel is told apart from a failure by isCancelled and its null error.
        declined.declinedPermissions = asked;
        switch (result.outcome) {
        case OAuthSignIn::Result::Outcome::Cancelled:
            declined.isCancelled = true;
            answer(declined, QString());
            return;
        case OAuthSignIn::Result::Outcome::Failed:
            answer(declined, QStringLiteral("The Facebook %1 failed: %2").arg(operation, result.error));
            return;
        case OAuthSignIn::Result::Outcome::Granted:
            break;
        }
        // Who logged in: the graph's "me" with the new token.
        QUrl me = graph;
        // The name is added to the address's own path, so "/v2" becomes "/v2/me". The query
        // replaces one the address may have had.
        me.setPath(me.path() + QStringLiteral("/me"));
        me.setQuery(QStringLiteral("fields=id,name"));
        getWithToken(me, result.token, [result, operation, asked, answer, declined](const QJsonObject &object, const QString &error) {
            const QString userId = object.value(QStringLiteral("id")).toString();
            // An answer without an id fails the log-in even if the request itself succeeded,
            // because the token and profile are both stored with that id.
            if (!error.isNull() || userId.isEmpty()) {
                answer(declined, QStringLiteral("The Facebook %1 failed: the graph did not say who logged in (%2)")
                                     .arg(operation, error.isNull() ? QStringLiteral("no id") : error));
                return;
            }
            const FacebookAccount::AccessToken token{result.token, result.grantedScopes, userId};
            // Nothing stored has changed before this point, so a log-in that fails or is cancelled
            // leaves the earlier one in place. The token is set before the profile, so an observer
            // of the profile change finds the matching token.
            FacebookAccount::setCurrentAccessToken(token);
            FacebookAccount::setCurrentProfile(FacebookAccount::Profile{userId, object.value(QStringLiteral("name")).toString()});
            LoginResult login{token, result.grantedScopes, {}, false};
            // Asked for "email" and "posts" with only "email" granted, the result declines
            // "posts". Granted scopes nobody asked for in this request stay in the granted list.
            for (const QString &permission : asked)
                if (!result.grantedScopes.contains(permission))
                    login.declinedPermissions << permission;
            answer(login, QString());
        });
    });
}

ServiceRecord &FacebookLoginManager::record() { return facebookLoginRecord(); }

FacebookApplication &FacebookApplication::shared()
{
    static FacebookApplication instance;
    return instance;
}

void FacebookApplication::setAppID(const QString &appId)
{
    // The lock has to come before the assignment: taking it may run startAfresh(), which clears
    // the app id and would wipe a value set earlier.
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
    // App id "123" claims links with the scheme "fb123". The empty check keeps a bare "fb" scheme
    // from matching when no id is set, as after a change of data folder until setAppID() is called
    // again.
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
    // The id lives in the client and not in the record, so a new data folder empties the logged
    // calls but leaves the id set.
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
    // An unset id fails this test too, so no link is claimed before setClientID().
    if (!clientId_.endsWith(suffix))
        return false;
    // For "123-abc.apps.googleusercontent.com" the 27-character suffix is cut off and the scheme
    // is "com.googleusercontent.apps.123-abc". Case is ignored because QUrl lowercases schemes
    // while the id is kept as given.
    const QString scheme = QStringLiteral("com.googleusercontent.apps.") + clientId_.left(clientId_.size() - suffix.size());
    return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

GoogleSignIn &GoogleSignIn::sharedInstance()
{
    static GoogleSignIn instance;
    return instance;
}

} // namespace kit

namespace kit {

void FacebookLoginManager::setEndpoints(const OAuthEndpoints &endpoints)
{
    // Fixed endpoints are wrapped as a source, so reading them has one path. The lambda owns a
    // copy, and later changes to the caller's object have no effect.
    facebookEndpoints() = [endpoints] { return endpoints; };
}

void FacebookLoginManager::setEndpoints(std::function<OAuthEndpoints()> source) { facebookEndpoints() = std::move(source); }

OAuthEndpoints FacebookLoginManager::endpoints() { return facebookEndpoints() ? facebookEndpoints()() : OAuthEndpoints(); }

void FacebookLoginManager::setGraphAddress(const QUrl &address)
{
    facebookGraphAddress() = [address] { return address; };
}

void FacebookLoginManager::setGraphAddress(std::function<QUrl()> source) { facebookGraphAddress() = std::move(source); }

QUrl FacebookLoginManager::graphAddress() { return facebookGraphAddress() ? facebookGraphAddress()() : QUrl(); }

void GoogleSignIn::signOut() { signedIn_ = false; }

ViewController *GoogleSignIn::presentingViewController() const { return presenting_; }

void GoogleSignIn::setPresentingViewController(ViewController *controller) { presenting_ = controller; }

void GoogleSignIn::signIn()
{
    googleRecord().note(QStringLiteral("signIn"));
    if (pending_)
        pending_->cancel();
    OAuthEndpoints endpoints = this->endpoints();
    // A client id that comes with the endpoints wins; the one from setClientID() only fills the
    // gap.
    if (endpoints.clientId.isEmpty())
        endpoints.clientId = clientId_;
    auto *flow = new OAuthSignIn(endpoints, {QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")});
    // The code handed to the app's server is meant for the server's client id.
    if (!serverClientId_.isEmpty())
        flow->setExtraAuthorizationParameters({{QStringLiteral("audience"), serverClientId_}});
    pending_ = flow;
    // Capturing this is sound because the client is a static that outlives its flows. The user
    // info address is taken now, so the look-up uses the same endpoints as the flow even if the
    // source changes meanwhile.
    flow->start([this, flow, userInfo = endpoints.userInfoURL](const OAuthSignIn::Result &result) {
        flow->deleteLater();
        // Cancelled and failed flows end alike for the delegate: no user, and whatever error text
        // the flow gave.
        if (result.outcome != OAuthSignIn::Result::Outcome::Granted) {
            signInEnded(std::nullopt, result.error);
            return;
        }
        // The token the flow obtained is the one-time code the app's server exchanges: its
        // provider knows whose it is (the server's own sign-in reads it as such).
        const QString code = result.token;
        getWithToken(userInfo, code, [this, code](const QJsonObject &object, const QString &error) {
            const QString userId = object.value(QStringLiteral("sub")).toString();
            if (!error.isNull() || userId.isEmpty()) {
                signInEnded(std::nullopt, QStringLiteral("the user info did not say who signed in (%1)").arg(error.isNull() ? QStringLiteral("no id") : error));
                return;
            }
            // Set before the delegate is told, so hasSignedInUser() is already true inside its
            // callback.
            signedIn_ = true;
            signInEnded(GoogleUser{userId, code}, QString());
        });
    });
}

// The delegate is read when the sign-in ends, so one set while it runs gets the result; with none
// set, the result is dropped.
void GoogleSignIn::signInEnded(const std::optional<GoogleUser> &user, const QString &error)
{
    // Already on the main queue: the flow's and the look-up's answers come there.
    if (GoogleSignInDelegate *delegate = delegate_)
        delegate->signIn(*this, user, error);
}

void GoogleSignIn::setEndpoints(const OAuthEndpoints &endpoints)
{
    endpoints_ = [endpoints] { return endpoints; };
}

void GoogleSignIn::setEndpoints(std::function<OAuthEndpoints()> source) { endpoints_ = std::move(source); }

OAuthEndpoints GoogleSignIn::endpoints() const { return endpoints_ ? endpoints_() : OAuthEndpoints(); }

} // namespace kit
