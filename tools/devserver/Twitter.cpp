/*
 * Takes a posted status and keeps it in a local table instead of sending it on. installTwitter
 * registers the table and the route; each request then runs updateStatus, which checks the text,
 * then the fault, and inserts last, so a refused request leaves no row. The route's handler holds
 * the Server by reference, so the server must live as long as requests can arrive.
 */
#include "devserver/Twitter.h"

#include "devserver/Server.h"

#include <QJsonArray>

namespace devserver {

namespace {

Reply twitterError(int status, int code, const QString &message)
{
    return Reply::json({{QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}}},
                       status);
}

Reply updateStatus(Server &server, Request &request)
{
    const QString status = request.formValue(QStringLiteral("status"));
    if (status.isEmpty()) {
        qInfo("devserver: %s: a status update without a status", qPrintable(request.path));
        return twitterError(400, 170, QStringLiteral("Missing required parameter: status."));
    }
    if (server.faults().take(request.path, QStringLiteral("forbidden"))) {
        qInfo("devserver: %s: refused (forbidden fault)", qPrintable(request.path));
        return twitterError(403, 187, QStringLiteral("Status is a duplicate."));
    }
    if (!server.store().run(QStringLiteral("INSERT INTO twitter_status (status) VALUES (?)"), {status}))
        return Reply::error(500, QStringLiteral("the store refused the status"));
    // Read straight after the insert, since a later insert would replace it. It goes out as text:
    // row 12 is answered as "12".
    const QString id = QString::number(server.store().lastInsertId());
    return Reply::json({{QStringLiteral("id_str"), id}, {QStringLiteral("text"), status}}, 201);
}

} // namespace

void installTwitter(Server &server)
{
    server.store().addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS twitter_status (id INTEGER PRIMARY KEY, status TEXT NOT NULL)")});
    server.router().add("POST", QStringLiteral("/1.1/statuses/update.json"), Access::Open,
                        [&server](Request &request) { return updateStatus(server, request); });
}

} // namespace devserver
