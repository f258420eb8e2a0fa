// The /_control/ routes (only with Options::control): faults, reset, the received requests and
// the parts' own actions. They are answered before the router: no Basic, strict or cookie
// checks, no store transaction of their own, and they are neither logged as received nor faulted.

#include "devserver/Server.h"

#include <QJsonDocument>

namespace devserver {

namespace {

const QJsonObject ok{{QStringLiteral("ok"), true}};

} // namespace

Reply Server::controlRoute(const Request &request)
{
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
