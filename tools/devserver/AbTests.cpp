// A/B tests ("data/ab-tests") and the first-run counter ("user/ab-counter").
//
// The values come from ab-tests.json beside these sources, read at every start, and from values set
// at run time through the "ab-values" control action. Both live in the store (origin 0: the file,
// 1: run time), so a reset of the store drops what was set at run time and keeps the file's.

#include "devserver/Content.h"
#include "devserver/ContentParts.h"
#include "devserver/Server.h"

#include "store/schema/LanguageTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace devserver {

namespace {

// The numbers double as ranks: abTestValues sorts by origin, so a run-time row comes after a file
// row and replaces its value. Origin is also part of the table's primary key, so a file value and
// a run-time value for the same test exist side by side.
constexpr int kFromFile = 0;
constexpr int kSetAtRunTime = 1;

// language id (0: every language) -> test name -> value
using AbValues = QHash<int, QJsonObject>;

// An unreadable file or one that holds no JSON object gives an empty set, not a failure.
// installAbTests still writes that empty set, which clears the file rows of an earlier start; rows
// set at run time are not touched.
AbValues readAbFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("devserver: %s: %s; every A/B test is off", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!document.isObject()) {
        qWarning("devserver: %s: %s; every A/B test is off", qPrintable(path), qPrintable(parse.errorString()));
        return {};
    }
    AbValues values;
    // Key 0 is filled even when "defaults" is absent or no object, because toObject() then gives
    // an empty object, which writes no rows.
    values.insert(0, document.object().value(QStringLiteral("defaults")).toObject());
    const QJsonObject languages = document.object().value(QStringLiteral("languages")).toObject();
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        // A bad key costs only its own entry; the defaults and the other languages are still read.
        if (!ok || !LanguageTable::find(id)) {
            qWarning("devserver: %s: \"%s\" is no language id", qPrintable(path), qPrintable(it.key()));
            continue;
        }
        values.insert(id, it.value().toObject());
    }
    return values;
}

// A value is kept as the JSON text of a one-element list, so that every JSON type (null too)
// comes back as it was set.
bool writeValues(Store &store, int origin, int languageId, const QJsonObject &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        // For example, false is stored as [false] and "b" as ["b"]; abTestValues takes the first
        // element back out.
        const QByteArray value = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
        // The primary key is (origin, language_id, name), so setting a test again replaces its
        // value. Names left out of the given object keep the rows they had.
        if (!store.run(QStringLiteral("INSERT OR REPLACE INTO ab_value (origin, language_id, name, value) VALUES (?, ?, ?, ?)"),
                       {origin, languageId, it.key(), QString::fromUtf8(value)}))
            return false;
    }
    return true;
}

// Clears the file's rows first, so that a test or language taken out of the file also disappears
// from the store. It opens no transaction itself; at start installAbTests wraps it in one, so the
// delete and the inserts belong together.
bool writeFileValues(Store &store, const AbValues &file)
{
    if (!store.run(QStringLiteral("DELETE FROM ab_value WHERE origin = ?"), {kFromFile}))
        return false;
    for (auto it = file.begin(); it != file.end(); ++it) {
        if (!writeValues(store, kFromFile, it.key(), it.value()))
            return false;
    }
    return true;
}

// Builds one flat object for each active target language, in ascending order of id, with the
// defaults already merged in. The id goes in last, so a test that happened to be called
// "languageId" would be replaced by it.
QJsonObject abTestsReply(Store &store)
{
    QList<int> languages(LanguageTable::kActiveTargetLanguages.begin(), LanguageTable::kActiveTargetLanguages.end());
    std::sort(languages.begin(), languages.end());
    QJsonArray tests;
    for (int id : std::as_const(languages)) {
        QJsonObject entry = abTestValues(store, id);
        entry.insert(QStringLiteral("languageId"), id);
        tests.append(entry);
    }
    return QJsonObject{{QStringLiteral("tests"), tests}};
}

// {"language_id": id (left out or 0: every language), "values": {"webTranslate": false, ...}}
Reply setValues(Store &store, const QJsonObject &body)
{
    const QJsonValue language = body.value(QStringLiteral("language_id"));
    // Leaving the id out means 0, every language. Anything present that is not a whole number,
    // null included, becomes -1 and is refused below, so a mistyped id is not taken for every
    // language.
    const int languageId = language.isUndefined() ? 0 : language.toInt(-1);
    if (languageId < 0 || (languageId > 0 && !LanguageTable::find(languageId)))
        return Reply::errors(400, {{QStringLiteral("language_id"), QJsonArray{QStringLiteral("no such language")}}});
    if (!body.value(QStringLiteral("values")).isObject())
        return Reply::errors(400, {{QStringLiteral("values"), QJsonArray{QStringLiteral("not an object")}}});
    QJsonObject reply;
    // The reply is built inside the transaction, after the writes, so it shows the values as they
    // stand with the new ones merged in. A false from the lambda leaves the reply unused and ends
    // in the 500 below.
    const bool written = store.transaction([&] {
        if (!writeValues(store, kSetAtRunTime, languageId, body.value(QStringLiteral("values")).toObject()))
            return false;
        reply = abTestsReply(store);
        return true;
    });
    if (!written)
        return Reply::error(500, QStringLiteral("the store refused the values"));
    qInfo("devserver: A/B values set for %s", languageId == 0 ? "every language" : qPrintable(QString::number(languageId)));
    return Reply::json(reply);
}

// Checks the whole step before storing anything, so one 400 reply names all the bad fields. An
// absent field fails the same type test as a wrong one, since an undefined value is neither a
// string nor a number.
Reply abCounter(Store &store, Request &request)
{
    QString error;
    const std::optional<QJsonObject> body = request.jsonBody(&error);
    if (!body) {
        qInfo("devserver: %s: %s", qPrintable(request.path), qPrintable(error));
        return Reply::error(400, error);
    }
    QJsonObject errors;
    for (const char *name : {"category", "type", "version"}) {
        if (!body->value(QLatin1String(name)).isString())
            errors.insert(QLatin1String(name), QJsonArray{QStringLiteral("not a text")});
    }
    if (!body->value(QStringLiteral("difficulty")).isDouble())
        errors.insert(QStringLiteral("difficulty"), QJsonArray{QStringLiteral("not a number")});
    if (!errors.isEmpty()) {
        qInfo("devserver: %s: malformed step", qPrintable(request.path));
        return Reply::errors(400, errors);
    }
    // The route is open, so a step may come without an account; accountId 0 is then stored as
    // NULL. The id column is left out because SQLite numbers an INTEGER PRIMARY KEY itself.
    store.run(QStringLiteral("INSERT INTO ab_counter (account_id, category, type, difficulty, version) VALUES (?, ?, ?, ?, ?)"),
              {request.accountId ? QVariant(request.accountId) : QVariant(), body->value(QStringLiteral("category")).toString(),
               body->value(QStringLiteral("type")).toString(), body->value(QStringLiteral("difficulty")).toInt(),
               body->value(QStringLiteral("version")).toString()});
    return Reply::json({});
}

} // namespace

// Merges up to four layers for one language by letting later rows overwrite earlier ones. Origin
// sorts before language, so a run-time value for every language beats the file's value for one:
// with file default true, file value false for the asked language and a run-time true under 0, the
// result is true.
QJsonObject abTestValues(Store &store, int languageId)
{
    // Later rows win: the file's defaults, the file's language, then the same set at run time.
    const SQLRows rows = store.query(QStringLiteral("SELECT name, value FROM ab_value WHERE language_id IN (0, ?) "
                                                    "ORDER BY origin, language_id <> 0"),
                                     {languageId});
    QJsonObject values;
    for (const SQLRow &row : rows) {
        const QJsonArray value = QJsonDocument::fromJson(row.value(QStringLiteral("value")).toUtf8()).array();
        // Text that does not parse to a list gives an empty array and is skipped, so the value of
        // an earlier layer stands. A stored null arrives as [null], which is not empty, and is
        // kept.
        if (!value.isEmpty())
            values.insert(row.value(QStringLiteral("name")), value.first());
    }
    return values;
}

// The tables must be declared before the file's values are written to them. The handlers keep a
// reference to the server's store and read it on each request, so a value set through the control
// action shows in the next reply without a restart.
void installAbTests(Server &server)
{
    Store &store = server.store();
    store.addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS ab_value (origin INTEGER NOT NULL, language_id INTEGER NOT NULL, "
                                    "name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (origin, language_id, name))"),
                     QStringLiteral("CREATE TABLE IF NOT EXISTS ab_counter (id INTEGER PRIMARY KEY, account_id INTEGER, category TEXT, "
                                    "type TEXT, difficulty INTEGER, version TEXT)")});
    const AbValues file = readAbFile(QStringLiteral(ZENTRA_DEVSERVER_AB_TESTS));
    // The file is read at every start, so an edit shows without a reset; a reset seeds it again.
    store.transaction([&] { return writeFileValues(store, file); });
    // The seed holds its own copy of the parsed file because it can run after this function has
    // returned. A reset therefore brings back the values read at start, not later edits of the
    // file.
    store.addSeed([file](Store &seeded) { writeFileValues(seeded, file); });

    server.router().add("GET", QStringLiteral("/v1/ios/data/ab-tests"), Access::Open, [&store](Request &request) {
        if (request.query.queryItemValue(QStringLiteral("type")) != QLatin1String("naio")) {
            qInfo("devserver: %s: \"type\" is not \"naio\"", qPrintable(request.path));
            return Reply::errors(400, {{QStringLiteral("type"), QJsonArray{QStringLiteral("unknown")}}});
        }
        return Reply::json(abTestsReply(store));
    });
    server.router().add("POST", QStringLiteral("/v1/ios/user/ab-counter"), Access::Open,
                        [&store](Request &request) { return abCounter(store, request); });
    server.addControl(QStringLiteral("ab-values"), [&store](const QJsonObject &body) { return setValues(store, body); });
}

} // namespace devserver
