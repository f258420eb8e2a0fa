#pragma once

#include "devserver/Http.h"

#include <QRegularExpression>
#include <functional>

namespace devserver {

class Store;

// Who may call a route.
enum class Access {
    Open,   // anyone; the cookie, when sent, names the account
    Basic,  // only with the configured Basic authorization (401 otherwise)
    Bearer, // an outside service the app calls with its own token: a "Bearer" Authorization is the
            // handler's to check, any other (the app's Basic value leaking there) is refused in strict mode
};

using Handler = std::function<Reply(Request &)>;

// Routes by method and pattern ("/v1/ios/resources/category/{id}": each {name} matches one path
// segment and lands in Request::captures). dispatch() checks access, reads the account from the
// cookie and runs the handler in one store transaction, committed only when the reply succeeded.
class Router
{
public:
    struct Settings
    {
        QByteArray basicAuthorization; // the whole header value, "Basic <base64>"
        bool strict = true;            // Authorization on an Open route (other than Bearer on a Bearer route) is a 400
    };

    Router(Store &store, Settings settings);

    void add(const QByteArray &method, const QString &pattern, Access access, Handler handler);
    Reply dispatch(Request &request);

    // The account an auth key belongs to (0: none); set by the accounts part.
    void setAccountLookup(std::function<qint64(const QString &authKey)> lookup) { accountLookup_ = std::move(lookup); }
    const Settings &settings() const { return settings_; }
    void setSettings(Settings settings) { settings_ = std::move(settings); }

private:
    struct Route
    {
        QByteArray method;
        QString pattern;
        QRegularExpression expression;
        Access access;
        Handler handler;
    };

    Store &store_;
    Settings settings_;
    QList<Route> routes_;
    std::function<qint64(const QString &)> accountLookup_;
};

// The auth key of a Cookie header's "auth_key=<escaped key>;" (empty when absent).
QString authKeyOfCookie(const QByteArray &cookie);

} // namespace devserver
