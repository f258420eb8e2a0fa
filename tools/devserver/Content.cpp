/*
 * Sets up the content side of the server: it calls the installers for archives, A/B tests and
 * reports, then adds routes for dictionary look-ups, the list of apps and the licence text. The
 * dictionary is loaded once at set-up and shared with its route, while the list of apps is built
 * anew for each request. A look-up has its parameters checked and its language ids turned into
 * tags before the dictionary is asked.
 */
#include "devserver/Content.h"

#include "devserver/ContentParts.h"
#include "devserver/Dictionary.h"
#include "devserver/Server.h"

#include "store/schema/LanguageTable.h"

#include <QJsonArray>

#include <algorithm>
#include <memory>

namespace devserver {

namespace {

// The speech licence the about screen shows; a stand-in text of our own.
constexpr char kLicenceText[] =
    "SPEECH RECOGNITION LICENCE (placeholder of the local server)\n"
    "\n"
    "1. Spoken answers may be sent to a speech recognition service to be turned into text.\n"
    "2. The recordings are used for recognition only and are not kept afterwards.\n"
    "3. The service is provided as it is, without warranty of any kind.\n"
    "4. Using spoken answers means agreeing to these terms.\n";

// The other apps: one per offered target language, plus one for a language that is not offered
// (Thai), which the app leaves out of its list.
QJsonArray otherApps()
{
    QList<int> languages(LanguageTable::kActiveTargetLanguages.begin(), LanguageTable::kActiveTargetLanguages.end());
    languages.append(26);
    // Puts the appended id in its numeric place. The app ids follow from the language ids: 26
    // gives 1460000026.
    std::sort(languages.begin(), languages.end());
    QJsonArray apps;
    for (int id : std::as_const(languages))
        apps.append(QJsonObject{{QStringLiteral("language_id"), id}, {QStringLiteral("app_id"), 1460000000 + id}});
    return apps;
}

// A missing or non-numeric id converts to 0, so `ok` is tested along with the row to keep such
// text from being read as language 0. The result is then empty, as for an unknown id.
QString tagOfLanguage(const QString &id)
{
    bool ok = false;
    const LanguageTable::Row *row = LanguageTable::find(id.toInt(&ok));
    return ok && row ? QString::fromUtf8(row->languageTagName.data(), qsizetype(row->languageTagName.size())) : QString();
}

Reply dictionaryReply(const Dictionary &dictionary, Request &request)
{
    bool idOk = false;
    const int wordId = request.query.queryItemValue(QStringLiteral("word_id")).toInt(&idOk);
    // Full decoding also resolves escapes that the default mode may leave in place, such as "%25",
    // so the dictionary gets the text as the learner sees it.
    const QString text = request.query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    const QString from = tagOfLanguage(request.query.queryItemValue(QStringLiteral("from")));
    const QString to = tagOfLanguage(request.query.queryItemValue(QStringLiteral("to")));
    // Errors are gathered instead of stopping at the first: a request with word_id=0 and no "to"
    // gets a 400 that names both.
    QJsonObject errors;
    if (!idOk || wordId <= 0)
        errors.insert(QStringLiteral("word_id"), QJsonArray{QStringLiteral("not a word id")});
    if (text.isEmpty())
        errors.insert(QStringLiteral("text"), QJsonArray{QStringLiteral("empty")});
    if (from.isEmpty())
        errors.insert(QStringLiteral("from"), QJsonArray{QStringLiteral("no such language")});
    if (to.isEmpty())
        errors.insert(QStringLiteral("to"), QJsonArray{QStringLiteral("no such language")});
    if (!errors.isEmpty()) {
        qInfo("devserver: %s: malformed look-up", qPrintable(request.path));
        return Reply::errors(400, errors);
    }
    return Reply::json({{QStringLiteral("words"), dictionary.entries(text, from, to)}});
}

} // namespace

void installContent(Server &server)
{
    installArchives(server);
    installAbTests(server);
    installReports(server);

    // Shared with the route's lambda, which keeps it alive after this function returns. Without a
    // course folder, or after a failed load, the route is still added and the server starts all
    // the same.
    auto dictionary = std::make_shared<Dictionary>();
    QStringList problems;
    if (server.options().courseDir.isEmpty())
        qInfo("devserver: no course folder; the dictionary knows no words");
    else if (!dictionary->load(server.options().courseDir, &problems))
        qWarning("devserver: course %s: %s; the dictionary knows no words", qPrintable(server.options().courseDir),
                 qPrintable(problems.value(0)));
    Router &router = server.router();
    router.add("GET", QStringLiteral("/v1/ios/lesson/dictionary"), Access::Basic,
               [dictionary](Request &request) { return dictionaryReply(*dictionary, request); });
    router.add("GET", QStringLiteral("/v1/ios/data/apps-info"), Access::Open,
               [](Request &) { return Reply::json({{QStringLiteral("apps"), otherApps()}}); });
    router.add("GET", QStringLiteral("/nuance_eula.txt"), Access::Open,
               [](Request &) { return Reply::bytes(QByteArray(kLicenceText), "text/plain; charset=utf-8"); });
}

} // namespace devserver
