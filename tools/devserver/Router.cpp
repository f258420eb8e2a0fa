/*
 * Turns path patterns into regular expressions and leads a request through them to its handler.
 * dispatch() finds the route, checks the Authorization header, resolves the cookie's auth key to
 * an account and only then runs the handler inside a store transaction. The handler can thus rely
 * on captures, authKey and accountId being set. Routes are tried in the order they were added and
 * the first match wins, so a fixed path must be added before a pattern that also covers it.
 */
#include "devserver/Router.h"

#include "devserver/Store.h"

#include <QUrl>

namespace devserver {

QString authKeyOfCookie(const QByteArray &cookie)
{
    for (const QByteArray &part : cookie.split(';')) {
        const QByteArray pair = part.trimmed();
        // The match includes the "=" and starts at the pair's beginning, so "old_auth_key=x" is
        // not taken. The first matching pair decides.
        if (pair.startsWith("auth_key="))
            return QUrl::fromPercentEncoding(pair.mid(int(qstrlen("auth_key="))));
    }
    return QString();
}

namespace {

// The scheme's name is case-insensitive; the token follows one space.
bool isBearer(const QByteArray &authorization) { return authorization.toLower().startsWith("bearer "); }

} // namespace

Router::Router(Store &store, Settings settings)
    : store_(store)
    , settings_(std::move(settings))
{
}

void Router::add(const QByteArray &method, const QString &pattern, Access access, Handler handler)
{
    // "{name}" is one path segment; everything else matches itself.
    QString expression = QStringLiteral("^");
    qsizetype at = 0;
    while (at < pattern.size()) {
        // Each turn takes the fixed text up to the next "{" and then one capture group. Apart from
        // escaping, "/a/{id}/b" becomes "^/a/([^/]+)/b$", which matches "/a/12/b" but not
        // "/a/1/2/b".
        const qsizetype open = pattern.indexOf(QLatin1Char('{'), at);
        if (open < 0) {
            expression += QRegularExpression::escape(pattern.mid(at));
            break;
        }
        const qsizetype close = pattern.indexOf(QLatin1Char('}'), open);
        expression += QRegularExpression::escape(pattern.mid(at, open - at)) + QStringLiteral("([^/]+)");
        at = close + 1;
    }
    expression += QLatin1Char('$');
    routes_.append(Route{method.toUpper(), pattern, QRegularExpression(expression), access, std::move(handler)});
}

Reply Router::dispatch(Request &request)
{
    const Route *matched = nullptr;
    bool pathKnown = false;
    for (const Route &route : std::as_const(routes_)) {
        const QRegularExpressionMatch match = route.expression.match(request.path);
        if (!match.hasMatch())
            continue;
        // The search goes on after a wrong method, since a later route may have the same path with
        // the right one. If none has, the flag makes the answer 405 instead of 404.
        pathKnown = true;
        if (route.method != request.method.toUpper())
            continue;
        matched = &route;
        // The first captured text is the whole path; without it, captures start at the pattern's
        // first {name}.
        request.captures = match.capturedTexts().mid(1);
        break;
    }
    if (!matched) {
        if (pathKnown)
            return Reply::error(405, QStringLiteral("method not allowed"));
        qInfo("devserver: %s %s: no such path", request.method.constData(), qPrintable(request.path));
        return Reply::notFound();
    }

    const QByteArray authorization = request.header("authorization");
    if (matched->access == Access::Basic) {
        // Without a configured value nothing gets in, not even a request without the header.
        if (settings_.basicAuthorization.isEmpty() || authorization != settings_.basicAuthorization) {
            qInfo("devserver: %s: %s Basic authorization", qPrintable(request.path), authorization.isEmpty() ? "missing" : "wrong");
            return Reply::error(401, QStringLiteral("authorization required"));
        }
    } else if (settings_.strict && !authorization.isEmpty() && !(matched->access == Access::Bearer && isBearer(authorization))) {
        qInfo("devserver: %s: an Authorization header was sent where none belongs", qPrintable(request.path));
        return Reply::error(400, QStringLiteral("Authorization is not accepted here"));
    }

    request.authKey = authKeyOfCookie(request.header("cookie"));
    request.accountId = 0;
    if (!request.authKey.isEmpty() && accountLookup_) {
        request.accountId = accountLookup_(request.authKey);
        // A key that was sent but isn't known is refused on Open routes too; a request without a
        // key goes on with account 0.
        if (request.accountId == 0) {
            qInfo("devserver: %s: unknown auth key; the app's data belongs to another server store (reset the app's data "
                  "or use that store)",
                  qPrintable(request.path));
            return Reply::error(401, QStringLiteral("unknown auth key"));
        }
    }

    Reply reply;
    const bool committed = store_.transaction([&] {
        reply = matched->handler(request);
        // Returning false keeps the handler's changes from being committed, so a reply that
        // carries errors leaves no partial writes.
        return reply.succeeded() && !reply.carriesErrors;
    });
    // A good reply without a commit means the store itself failed, so the success must not reach
    // the app. A handler's own error reply is passed on unchanged.
    if (!committed && reply.succeeded() && !reply.carriesErrors) {
        qWarning("devserver: %s: the store refused the request's changes: %s", qPrintable(request.path), qPrintable(store_.lastError()));
        return Reply::error(500, QStringLiteral("the store refused the changes"));
    }
    return reply;
}

} // namespace devserver
