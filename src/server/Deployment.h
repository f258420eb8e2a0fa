#pragma once

#include <QString>
#include <QUrl>

// The values a deployment of the app gives it and that do not belong in the source: the Basic
// credential of the dictionary and resource look-ups, the Google API key of the people look-up,
// the Google server client id, the social sign-in client ids and the sign-in providers' pages. They are read from the resource
// file "deployment.json" (found through kit::AppPaths::pathForResource) on first use. A missing or
// broken file is logged once and leaves the values empty, so what needs them fails visibly (the
// server refuses a resource request without its Basic value). Safe to call from any thread.
class Deployment
{
public:
    struct Values
    {
        QString basicAuthorization; // the whole Authorization value, "Basic <base64>"
        QString googleAPIKey;
        QString googleServerClientID;
        QString facebookAppID;
        QString googleClientID;
        // Optional: the domain of the e-mail-shaped name the push client gets, and the host the
        // reachability monitor watches.
        QString pushEmailDomain = QStringLiteral("push.zentra.example");
        QString reachabilityHost = QStringLiteral("zentra.example");
        // Optional: the maker's account on Twitter, which stands for the app's name in shared
        // texts, and the address of Twitter's web API.
        QString twitterHandle = QStringLiteral("@Zentra");
        QString twitterHost = QStringLiteral("https://api.twitter.com");
        // Optional: the identity providers' OAuth2 pages, each an address or a path on the
        // identity provider's address (ServerAddresses::Service::IdentityProvider).
        QString facebookAuthorizationURL = QStringLiteral("/oauth/facebook/authorize");
        QString facebookTokenURL = QStringLiteral("/oauth/facebook/token");
        QString googleAuthorizationURL = QStringLiteral("/oauth/google/authorize");
        QString googleTokenURL = QStringLiteral("/oauth/google/token");
        QString googleUserInfoURL = QStringLiteral("/oauth/google/userinfo");
    };

    static QString fileName() { return QStringLiteral("deployment.json"); }

    static Values values();
    static QString basicAuthorization() { return values().basicAuthorization; }
    static QString googleAPIKey() { return values().googleAPIKey; }
    static QString pushEmailDomain() { return values().pushEmailDomain; }
    static QString reachabilityHost() { return values().reachabilityHost; }
    static QString twitterHandle() { return values().twitterHandle; }
    static QString twitterHost() { return values().twitterHost; }

    // The address of a provider page given as above, with the server override applied (a path
    // lies on the identity provider's address; a full address keeps its path and query).
    static QUrl identityProviderURL(const QString &configured);

    // Values chosen in code (tests), in place of the file's until reload().
    static void setValues(const Values &values);
    // Forgets the values held; the next use reads the file again.
    static void reload();
};
