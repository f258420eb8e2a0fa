// The /_control/ routes (only with Options::control): faults, reset, the received requests and
// the parts' own actions. They are answered before the router: no Basic, strict or cookie
// checks, no store transaction of their own, and they are neither logged as received nor faulted.
// A browser on this machine can reach 127.0.0.1 too, so a control request must name this server
// by its loopback name, come from no other origin and carry the run's control token.

#include "devserver/Server.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace devserver {

namespace {

const QJsonObject ok{{QStringLiteral("ok"), true}};

// "127.0.0.1:<port>" or "localhost:<port>" (the name in any case); without a port, the scheme's
// default port.
bool isOwnAuthority(const QString &authority, quint16 port, quint16 defaultPort)
{
    static const QRegularExpression loopback(QStringLiteral("^(?:127\\.0\\.0\\.1|localhost)(?::(\\d{1,5}))?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = loopback.match(authority);
    if (!match.hasMatch())
        return false;
    return (match.hasCaptured(1) ? match.captured(1).toUInt() : defaultPort) == port;
}

} // namespace

QByteArray newControlToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

QString Server::controlRefusal(const Request &request) const
{
    const QString scheme = QUrl(baseUrl()).scheme();
    const quint16 defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    const QString host = QString::fromLatin1(request.header("host"));
    if (port() == 0 || !isOwnAuthority(host, port(), defaultPort))
        return QStringLiteral("control routes answer only Host 127.0.0.1:%1 or localhost:%1, not \"%2\"").arg(port()).arg(host);
    // Browsers send Origin with cross-site requests ("null" from sandboxed pages and files); a
    // tool or test sends none.
    if (request.headers.contains("origin")) {
        const QString origin = QString::fromLatin1(request.header("origin"));
        const QString prefix = scheme + QStringLiteral("://");
        if (!origin.startsWith(prefix) || !isOwnAuthority(origin.mid(prefix.size()), port(), defaultPort))
            return QStringLiteral("control routes answer no other origin, not \"%1\"").arg(origin);
    }
    const QByteArray token = request.header(kControlTokenHeader);
    if (token.isEmpty())
        return QStringLiteral("control routes want the header %1").arg(QLatin1String(kControlTokenHeader));
    if (options_.controlToken.isEmpty() || token != options_.controlToken)
        return QStringLiteral("the header %1 holds a wrong token").arg(QLatin1String(kControlTokenHeader));
    return {};
}

Reply Server::controlRoute(const Request &request)
{
    const QString refusal = controlRefusal(request);
    if (!refusal.isEmpty()) {
        qInfo("devserver: %s %s: 403, refused: %s", request.method.constData(), qPrintable(request.path), qPrintable(refusal));
        return Reply::error(403, refusal);
    }

    const QString name = request.path.mid(qstrlen("/_control/"));
    const bool post = request.method == "POST";

    if (name == QLatin1String("requests")) {
        if (request.method != "GET")
            return Reply::error(405, QStringLiteral("GET /_control/requests"));
        return Reply::json({{QStringLiteral("requests"), receivedRequests()}});
    }
    if (!post)
        return Reply::error(405, QStringLiteral("control actions are POSTed"));

    QJsonObject body;
    if (!request.body.trimmed().isEmpty()) {
        QString error;
        const std::optional<QJsonObject> parsed = request.jsonBody(&error);
        if (!parsed) {
            qInfo("devserver: /_control/%s: the body is not a JSON object: %s", qPrintable(name), qPrintable(error));
            return Reply::error(400, QStringLiteral("the body is not a JSON object: %1").arg(error));
        }
        body = *parsed;
    }

    if (name == QLatin1String("fault")) {
        const QJsonValue times = body.value(QStringLiteral("times"));
        if (!body.value(QStringLiteral("path")).isString() || !body.value(QStringLiteral("kind")).isString()
            || !(times.isUndefined() || times.isDouble())) {
            return Reply::error(400, QStringLiteral("a fault wants \"path\" and \"kind\" as strings and \"times\" as a number"));
        }
        QJsonObject options = body;
        for (const char *key : {"path", "kind", "times"})
            options.remove(QLatin1String(key));
        QString error;
        if (!setFault(body.value(QStringLiteral("path")).toString(), body.value(QStringLiteral("kind")).toString(), times.toInt(1), options,
                      &error))
            return Reply::error(400, error);
        return Reply::json(ok);
    }
    if (name == QLatin1String("clear-faults")) {
        clearFaults();
        return Reply::json(ok);
    }
    if (name == QLatin1String("reset")) {
        if (!reset())
            return Reply::error(500, QStringLiteral("the store could not be reset: %1").arg(store_.lastError()));
        return Reply::json(ok);
    }
    if (name == QLatin1String("clear-requests")) {
        clearReceivedRequests();
        return Reply::json(ok);
    }
    return control(name, body);
}

} // namespace devserver
