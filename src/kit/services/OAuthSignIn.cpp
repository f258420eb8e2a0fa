/*
 * Runs one sign-in as a chain of callbacks. start() builds the loopback handler and Qt's flow,
 * ties them to this object and lets the flow open the provider's page. The browser's answer is
 * judged by callbackReceived(), then the flow requests the token, whose reply passes through
 * OAuthCallbackHandler and tokenReplyFinished() before the flow reports the grant. Every reported
 * outcome goes through finish(), where finished_ lets the first one win. That flag is never reset,
 * so an object serves a single sign-in.
 */
#include "kit/services/OAuthSignIn.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/services/URLOpener.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>

namespace kit {

// The loopback handler that also reads the token endpoint's reply itself: Qt's own reading drops
// a refused exchange or a broken reply without a word (the sign-in would wait for ever) and may
// write the reply into the log. Only a JSON object with an access token goes on to the flow.
class OAuthCallbackHandler : public QOAuthHttpServerReplyHandler
{
public:
    using QOAuthHttpServerReplyHandler::QOAuthHttpServerReplyHandler;

    // Told of every token reply: the reply's values, or why there are none.
    std::function<void(const QVariantMap &tokens, const QString &error)> onTokenReply;

    // Sorts a reply into success or one error text. A null error means success throughout, here
    // and in tokenReplyFinished(), so each failing branch has to set a text.
    void networkReplyFinished(QNetworkReply *reply) override
    {
        const QByteArray body = reply->readAll();
        // The status is 0 when no HTTP answer arrived at all, as after a timeout; the last branch
        // of the failure case then reports the network error instead.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that is not a JSON object gives an empty object here, so the lookups below yield
        // empty strings rather than failing.
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        QString error;
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            const QString refusal = object.value(QStringLiteral("error")).toString();
            const QString description = object.value(QStringLiteral("error_description")).toString();
            // The provider's own words go before the bare status: HTTP 400 with error
            // "invalid_grant" and description "expired" gives "the provider refused the code:
            // invalid_grant (expired)". Both values go in through one arg() call, so a percent
            // sign in the first is not taken for a place marker.
            if (!refusal.isEmpty())
                error = QStringLiteral("the provider refused the code: %1%2").arg(refusal, description.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(description));
            else if (status != 0)
                error = QStringLiteral("the token endpoint answered HTTP %1").arg(status);
            else
                error = QStringLiteral("the token request failed: %1").arg(reply->errorString());
        } else if (!QJsonDocument::fromJson(body).isObject()) {
            error = QStringLiteral("the token reply is not a JSON object");
        } else if (object.value(QStringLiteral("access_token")).toString().isEmpty()) {
            error = QStringLiteral("the token reply carries no access token");
        }
        // The listener gets values only with a null error; a partial reply is not passed along
        // with a failure.
        const QVariantMap tokens = error.isNull() ? object.toVariantMap() : QVariantMap();
        // Must come before tokensReceived: the flow may report the grant while handling that
        // signal, and the granted handler reads the scope from the values stored by this call.
        if (onTokenReply)
            onTokenReply(tokens, error);
        if (error.isNull())
            emit tokensReceived(tokens);
    }
};

namespace {

// The URL-safe alphabet without padding leaves only unreserved characters, so the result reads the
// same before and after percent-encoding.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// count must be a multiple of four, because the generator fills whole 32-bit words: 32 bytes are
// eight words, 16 bytes four.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()), reinterpret_cast<quint32 *>(bytes.data() + count));
    return bytes;
}

// A default-constructed QUrl is not valid, which is how an endpoint that was never filled in gets
// caught.
bool isValidEndpoint(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

OAuthSignIn::OAuthSignIn(const OAuthEndpoints &endpoints, const QStringList &scopes, QObject *parent)
    : QObject(parent)
    , endpoints_(endpoints)
    , scopes_(scopes)
{
}

// Sets the flag directly rather than through finish(), so that destruction queues no completion.
OAuthSignIn::~OAuthSignIn()
{
    // The flow and the handler are children; the handler's port closes with it.
    finished_ = true;
}

// 32 bytes make 44 base64 characters, the last of them one padding sign; without it 43 remain.
QString OAuthSignIn::makeCodeVerifier() { return base64Url(randomBytes(32)); }

// Hashes the verifier's text, not the random bytes behind it, since the text is what the token
// endpoint receives and hashes for its comparison.
QString OAuthSignIn::challengeOf(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

// Call it once per object. The completion is stored before the checks, so that an early failure
// has somewhere to go.
void OAuthSignIn::start(Completion completion)
{
    completion_ = std::move(completion);
    if (!isValidEndpoint(endpoints_.authorizationURL) || !isValidEndpoint(endpoints_.tokenURL) || endpoints_.clientId.isEmpty()) {
        fail(QStringLiteral("the provider's endpoints or the client id are not set"));
        return;
    }
    // Port 0 lets the system choose a free port, which is why the redirect URI can be read only
    // after the handler listens.
    handler_ = new OAuthCallbackHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
    if (!handler_->isListening()) {
        fail(QStringLiteral("no port on 127.0.0.1 to hear the provider's answer"));
        return;
    }
    handler_->onTokenReply = [this](const QVariantMap &tokens, const QString &error) { tokenReplyFinished(tokens, error); };
    redirectURI_ = handler_->callback();

    network_ = new QNetworkAccessManager(this);
    // In milliseconds. A token request that stalls for a minute is aborted and comes back through
    // networkReplyFinished() as an error, so the sign-in still ends.
    network_->setTransferTimeout(60000);
    flow_ = new QOAuth2AuthorizationCodeFlow(network_, this);
    flow_->setAuthorizationUrl(endpoints_.authorizationURL);
    flow_->setAccessTokenUrl(endpoints_.tokenURL);
    flow_->setClientIdentifier(endpoints_.clientId);
    flow_->setScope(scopes_.join(QLatin1Char(' ')));
    // Set here so that callbackReceived() has a known value to compare with; 16 bytes give 22
    // characters.
    flow_->setState(base64Url(randomBytes(16)));
    verifier_ = makeCodeVerifier();
    // Qt 6.4 has no PKCE of its own: the challenge joins the authorization request, the verifier
    // the token request. The provider also wants the state again with the code.
    flow_->setModifyParametersFunction([this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            // replace() leaves one value per key where insert() would add a second. The extra
            // parameters come last, so one that shares a name with an earlier parameter takes its
            // place.
            parameters->replace(QStringLiteral("code_challenge"), challengeOf(verifier_));
            parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            for (auto extra = extraParameters_.constBegin(); extra != extraParameters_.constEnd(); ++extra)
                parameters->replace(extra.key(), extra.value());
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            // The flow hands this stage's values over percent-encoded; these are all unreserved.
            const QString verifier = verifierForTesting_.isNull() ? verifier_ : verifierForTesting_;
            parameters->replace(QStringLiteral("code_verifier"), QString::fromLatin1(QUrl::toPercentEncoding(verifier)));
            parameters->replace(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(flow_->state())));
        }
    });
    // Ahead of the flow's own connection, so the answer is judged here first.
    connect(handler_, &QAbstractOAuthReplyHandler::callbackReceived, this, &OAuthSignIn::callbackReceived);
    flow_->setReplyHandler(handler_);
    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl &url) {
        if (!URLOpener::shared().openURL(url))
            fail(QStringLiteral("the provider's page could not be opened"));
    });
    // tokens_ is filled by now, because the handler calls tokenReplyFinished() before it passes
    // the values to the flow.
    connect(flow_, &QAbstractOAuth::granted, this, [this] {
        Result granted;
        granted.outcome = Result::Outcome::Granted;
        granted.token = flow_->token();
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        const QString scope = tokens_.value(QStringLiteral("scope")).toString();
        // Takes lists parted by spaces or commas: "email, profile" gives "email" and "profile". A
        // reply without a scope counts as granting what was asked for.
        granted.grantedScopes = scope.isEmpty() ? scopes_ : scope.split(separators, Qt::SkipEmptyParts);
        finish(granted);
    });
    connect(flow_, &QAbstractOAuth::requestFailed, this, [this](QAbstractOAuth::Error error) {
        fail(QStringLiteral("the sign-in failed (error %1)").arg(int(error)));
    });
    // Last, because the flow may ask for the browser from within this call; the reply handler and
    // the connections have to be in place by then.
    flow_->grant();
}

void OAuthSignIn::cancel()
{
    Result cancelled;
    cancelled.outcome = Result::Outcome::Cancelled;
    cancelled.error = QStringLiteral("the sign-in was cancelled");
    finish(cancelled);
}

// Screens the browser's answer before the flow sees it. When nothing is wrong it simply returns,
// and the flow's own connection takes the code and sends the token request.
void OAuthSignIn::callbackReceived(const QVariantMap &values)
{
    if (finished_ || callbackSeen_)
        return; // only the first answer counts
    callbackSeen_ = true;
    // One answer is all the handler takes: its port closes once this one was answered.
    QMetaObject::invokeMethod(handler_, &QOAuthHttpServerReplyHandler::close, Qt::QueuedConnection);
    const QString error = values.value(QStringLiteral("error")).toString();
    if (!error.isEmpty()) {
        // A refusal by the user is a choice rather than a fault, so it is reported as Cancelled;
        // other error codes become Failed.
        if (error == QLatin1String("access_denied")) {
            Result denied;
            denied.outcome = Result::Outcome::Cancelled;
            denied.error = QStringLiteral("the learner denied the sign-in");
            finish(denied);
        } else {
            fail(QStringLiteral("the provider refused the sign-in: %1").arg(error));
        }
        return;
    }
    if (values.value(QStringLiteral("code")).toString().isEmpty()) {
        fail(QStringLiteral("the provider's answer carries no code"));
        return;
    }
    // An answer without a state gives an empty string here, which cannot equal the one set in
    // start().
    const QString state = QUrl::fromPercentEncoding(values.value(QStringLiteral("state")).toString().toUtf8());
    if (state != flow_->state())
        fail(QStringLiteral("the answer's state is not this sign-in's"));
}

void OAuthSignIn::tokenReplyFinished(const QVariantMap &tokens, const QString &error)
{
    if (!error.isNull()) {
        fail(error);
        return;
    }
    // Kept for the granted handler, which needs the reply's scope.
    tokens_ = tokens;
    // The flow takes the values next (and says granted); a reply it does not accept ends here.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!finished_)
                fail(QStringLiteral("the token reply was not accepted"));
        },
        Qt::QueuedConnection);
}

void OAuthSignIn::fail(const QString &error)
{
    Result failed;
    failed.outcome = Result::Outcome::Failed;
    failed.error = error;
    finish(failed);
}

// The single way out for grants, failures and cancellations. handler_ and flow_ are still null
// when start() fails its first check or cancel() comes before it, hence the tests.
void OAuthSignIn::finish(Result result)
{
    if (finished_)
        return;
    finished_ = true;
    if (handler_)
        QMetaObject::invokeMethod(handler_, &QOAuthHttpServerReplyHandler::close, Qt::QueuedConnection);
    // The flow can still signal after the outcome is settled, for it handles the same callback
    // next; cutting its connections keeps those signals away from this object.
    if (flow_)
        flow_->disconnect(this);
    // The query is dropped from the logged address, and a grant is not logged.
    if (result.outcome != Result::Outcome::Granted)
        qInfo("OAUTH: sign-in at %s ended: %s", qPrintable(endpoints_.authorizationURL.toString(QUrl::RemoveQuery)), qPrintable(result.error));
    if (!completion_)
        return;
    // Queued even for failures found inside start(), so the caller does not hear back before
    // start() has returned. The function is moved out, which leaves nothing to call a second time.
    DispatchQueue::main().async([completion = std::move(completion_), result = std::move(result)] { completion(result); }, this);
}

} // namespace kit
