#pragma once

#include <QString>
#include <QUrl>

// Where every service the app talks to lives. Each address the app builds (API requests, profile
// pictures, the people look-up, sign-in, chatbot audio, assets, the licence page) starts here, so
// one run-time override points all of them at another server: the environment variable
// ZENTRA_SERVER, the app's `--server URL` option, or a test's local server. The override replaces
// the scheme, host and port of each address and keeps its path. Safe to call from any thread.
class ServerAddresses
{
public:
    enum class Service {
        Api,              // the JSON API, below apiPathPrefix
        PictureStore,     // uploaded profile pictures
        FacebookGraph,    // Facebook profile pictures and the graph
        GooglePeople,     // the Google people look-up
        IdentityProvider, // the sign-in providers' authorization and token pages
        ChatbotAudio,     // the chatbot's spoken lines, by audio key
        Assets,           // static assets (the brain map's frames)
        Licence,          // the speech vendor's licence text
    };

    // The API's build-time address: scheme, host and path prefix.
    static QString apiScheme() { return QStringLiteral("https"); }
    static QString apiHost() { return QStringLiteral("api.zentra.example"); }
    static QString apiPathPrefix() { return QStringLiteral("v1/ios"); }

    // The service's address with the override applied (path and query kept).
    static QUrl address(Service service);
    // Its scheme and its host with the port ("127.0.0.1:8080"), for the formats that join them.
    static QString scheme(Service service);
    static QString host(Service service);

    // An API endpoint: "<scheme>://<host>/v1/ios/<endpoint>", then "/<basename>" when the basename
    // is not null. The basename is taken as it is: it may hold "/" ("daily/2017-3-5").
    static QString apiURLString(const QString &endpoint, const QString &basename = QString());

    // Points every service at `server` (an http or https address with a host; its path is
    // ignored). A null URL means no override, whatever the environment says. An address that is
    // no server address is refused with the reason in `error`, and nothing changes.
    static bool setServerOverride(const QUrl &server, QString *error = nullptr);
    // The override in force (a null URL when none), reading ZENTRA_SERVER on first use when none
    // was set in code.
    static QUrl serverOverride();
    // Forgets the override set in code; the next use reads ZENTRA_SERVER again.
    static void resetServerOverride();
};
