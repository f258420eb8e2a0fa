// Reports the app sends: bug reports ("bug-report", also carried by the sync) and the errors of
// resource downloads ("data/resource-error").

#include "devserver/Content.h"
#include "devserver/ContentParts.h"
#include "devserver/Server.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace devserver {

namespace {

// A JSON number or text as text; empty for anything else. Numbers keep every digit they carry, so
// the same "created_at" sent twice gives the same text.
QString scalarText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // 17 significant digits are enough to tell any two doubles apart. 1700000000 gives
    // "1700000000", the same as if it had been sent as text.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QString();
}

// Answers 400 for a body or report that can't be used and 500 when the store fails. Either one
// also keeps the router from committing the transaction the handler runs in.
Reply bugReport(Store &store, Request &request)
{
    QString error;
    const std::optional<QJsonObject> body = request.jsonBody(&error);
    if (!body || !body->value(QStringLiteral("data")).isObject()) {
        qInfo("devserver: %s: %s", qPrintable(request.path), body ? "\"data\" is not an object" : qPrintable(error));
        return Reply::errors(400, {{QStringLiteral("data"), QJsonArray{body ? QStringLiteral("not an object") : error}}});
    }
    const QJsonObject report = body->value(QStringLiteral("data")).toObject();
    if (!storeBugReport(store, report, request.accountId, &error)) {
        // storeBugReport() returns false both for a missing "created_at" and for a failing store.
        // Testing the field again tells the sender's mistake (400) from the server's (500).
        if (scalarText(report.value(QStringLiteral("created_at"))).isEmpty()) {
            qInfo("devserver: %s: %s", qPrintable(request.path), qPrintable(error));
            return Reply::errors(400, {{QStringLiteral("data"), QJsonArray{error}}});
        }
        qWarning("devserver: %s: the store refused the report: %s", qPrintable(request.path), qPrintable(error));
        return Reply::error(500, QStringLiteral("the store refused the report"));
    }
    return Reply::json({});
}

Reply resourceError(Store &store, Request &request)
{
    QString error;
    const std::optional<QJsonObject> body = request.jsonBody(&error);
    // An absent "resource_error" is undefined, not null, and so gets a 400 below. An unreadable
    // body yields null here, which is why the check has to ask for the body first.
    const QJsonValue record = body ? body->value(QStringLiteral("resource_error")) : QJsonValue();
    if (!body || !(record.isObject() || record.isNull())) {
        qInfo("devserver: %s: %s", qPrintable(request.path), body ? "\"resource_error\" is neither an object nor null" : qPrintable(error));
        return Reply::errors(400, {{QStringLiteral("resource_error"), QJsonArray{body ? QStringLiteral("not an object") : error}}});
    }
    // An explicit null is accepted as nothing to report: no row is written.
    if (record.isNull())
        return Reply::json({});
    const QJsonObject object = record.toObject();
    // The three fields are pulled out for the log and for their own columns; the whole object is
    // kept in "record", including members not read here.
    const QString type = scalarText(object.value(QStringLiteral("type")));
    const QString unit = scalarText(object.value(QStringLiteral("unit_id")));
    const QString code = scalarText(object.value(QStringLiteral("error")));
    qInfo("devserver: resource error reported: %s %s: %s", qPrintable(type), qPrintable(unit), qPrintable(code));
    store.run(QStringLiteral("INSERT INTO resource_error (account_id, type, unit_id, error, record) VALUES (?, ?, ?, ?, ?)"),
              {request.accountId ? QVariant(request.accountId) : QVariant(), type, unit, code,
               QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))});
    return Reply::json({});
}

} // namespace

// Stores one report under its owner and "created_at", so sending the same report again leaves a
// single row. On failure it returns false and, when error is given, sets the reason.
bool storeBugReport(Store &store, const QJsonObject &report, qint64 accountId, QString *error)
{
    const QString createdAt = scalarText(report.value(QStringLiteral("created_at")));
    if (createdAt.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"created_at\" is missing");
        return false;
    }
    const QString installation = scalarText(report.value(QStringLiteral("installation_id")));
    // The installation comes before the account, so a report sent again after signing in still
    // finds its row. The prefixes keep the ids apart: installation 7 is "installation:7", account
    // 7 is "account:7".
    const QString owner = !installation.isEmpty() ? QStringLiteral("installation:") + installation
                          : accountId != 0        ? QStringLiteral("account:") + QString::number(accountId)
                                                  : QStringLiteral("anonymous");
    const QVariant account = accountId ? QVariant(accountId) : QVariant();
    const QString json = QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
    // The later copy replaces the earlier one, keeping its row.
    bool stored = store.run(QStringLiteral("UPDATE bug_report SET account_id = ?, report = ? WHERE owner = ? AND created_at = ?"),
                            {account, json, owner, createdAt});
    // The count belongs to the UPDATE just run, so it must be read before another statement. A
    // first copy changes 0 rows and goes on to the INSERT; a second changes 1 and is done.
    const bool again = stored && store.changes() > 0;
    if (stored && !again)
        stored = store.run(QStringLiteral("INSERT INTO bug_report (owner, created_at, account_id, report) VALUES (?, ?, ?, ?)"),
                           {owner, createdAt, account, json});
    if (!stored) {
        if (error)
            *error = store.lastError();
        return false;
    }
    // Only the kind of owner is logged: "installation:42" is written as "installation".
    qInfo("devserver: bug report %s (%s)", again ? "received again, replaced" : "stored", qPrintable(owner.section(QLatin1Char(':'), 0, 0)));
    return true;
}

void installReports(Server &server)
{
    // The handlers below hold this reference, so the store must outlive the routes.
    Store &store = server.store();
    // The UNIQUE pair is the one the UPDATE in storeBugReport() searches by, so that statement
    // touches one row at most.
    store.addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS bug_report (id INTEGER PRIMARY KEY, owner TEXT NOT NULL, "
                                    "created_at TEXT NOT NULL, account_id INTEGER, report TEXT NOT NULL, UNIQUE (owner, created_at))"),
                     QStringLiteral("CREATE TABLE IF NOT EXISTS resource_error (id INTEGER PRIMARY KEY, account_id INTEGER, type TEXT, "
                                    "unit_id TEXT, error TEXT, record TEXT NOT NULL)")});
    // Open lets reports in without an account. A cookie with an unknown auth key is still refused
    // by the router before the handler runs.
    server.router().add("POST", QStringLiteral("/v1/ios/bug-report"), Access::Open, [&store](Request &request) { return bugReport(store, request); });
    server.router().add("POST", QStringLiteral("/v1/ios/data/resource-error"), Access::Open,
                        [&store](Request &request) { return resourceError(store, request); });
}

} // namespace devserver
