#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QOAuth2AuthorizationCodeFlow;
class QNetworkAccessManager;

namespace kit {

class OAuthCallbackHandler;

// The endpoints of an identity provider and the app's client id there.
struct OAuthEndpoints
{
    QUrl authorizationURL;
    QUrl tokenURL;
    QUrl userInfoURL; // Google: who signed in; unused for Facebook (the graph's "me" says it)
    QString clientId;
};

// One OAuth2 authorization-code sign-in with PKCE (S256) against a provider: the provider's page
// opens through URLOpener, its answer comes back to a handler listening on 127.0.0.1 (a free port,
// closed after the one answer), the code is exchanged for the access token at the token endpoint.
// The verifier is 32 random bytes of the system generator; only its challenge leaves with the page,
// the verifier itself goes with the token request. The state of the answer must be this sign-in's.
//
// The completion runs once, on the main queue, never inside start(). Tokens and codes never reach
// a log. Main thread only; the object may be deleted at any time (the completion then never runs).
class OAuthSignIn : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        enum class Outcome { Granted, Cancelled, Failed };
        Outcome outcome = Outcome::Failed;
        QString token;              // Granted: the access token
        QStringList grantedScopes;  // Granted: the token reply's "scope", else those asked for
        QString error;              // Cancelled or Failed: why (never a token or a code)
    };
    using Completion = std::function<void(const Result &result)>;

    OAuthSignIn(const OAuthEndpoints &endpoints, const QStringList &scopes, QObject *parent = nullptr);
    ~OAuthSignIn() override;

    // Parameters added to the authorization request (Google's "audience", say).
    void setExtraAuthorizationParameters(const QVariantMap &parameters) { extraParameters_ = parameters; }
    // Starts the sign-in. A missing endpoint or client id, or no free loopback port, fails it.
    void start(Completion completion);
    // Ends a sign-in still waiting for the provider's answer as cancelled.
    void cancel();
    bool isFinished() const { return finished_; }
    // The redirect URI the provider is given ("http://127.0.0.1:<port>/"); empty before start().
    QString redirectURI() const { return redirectURI_; }

    // Tests: the token request carries this verifier in place of the one the challenge was made of.
    void setCodeVerifierForTesting(const QString &verifier) { verifierForTesting_ = verifier; }

    // A new PKCE verifier (43 characters of base64url) and the S256 challenge of a verifier.
    static QString makeCodeVerifier();
    static QString challengeOf(const QString &verifier);

private:
    void callbackReceived(const QVariantMap &values);
    void tokenReplyFinished(const QVariantMap &tokens, const QString &error);
    void finish(Result result);
    void fail(const QString &error);

    OAuthEndpoints endpoints_;
    QStringList scopes_;
    QVariantMap extraParameters_;
    QString verifier_;
    QString verifierForTesting_;
    QString redirectURI_;
    QVariantMap tokens_;
    Completion completion_;
    bool finished_ = false;
    bool callbackSeen_ = false;
    QNetworkAccessManager *network_ = nullptr;
    QOAuth2AuthorizationCodeFlow *flow_ = nullptr;
    OAuthCallbackHandler *handler_ = nullptr;
};

} // namespace kit
