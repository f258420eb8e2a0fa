#pragma once

#include <QJsonObject>
#include <QString>

namespace devserver {

class Server;
class Store;

// The content side of the server: the category and periodic lesson archives of the content
// folder with their checksums, the brain map's archives, the dictionary from the course, the A/B
// tests and the first-run counter, the list of other apps, bug reports, resource errors and the
// speech licence text.
void installContent(Server &server);

// The A/B values in force for a target language, keyed by test name: those of ab-tests.json
// (its defaults, then the language's own), then those set at run time through the "ab-values"
// control action.
QJsonObject abTestValues(Store &store, int languageId);

// Stores a bug report as the app sends it (its JSON form with "installation_id"), one per
// installation (or, without one, account) and "created_at": a report sent again replaces the
// first copy. False with `error` when the report lacks what identifies it.
bool storeBugReport(Store &store, const QJsonObject &report, qint64 accountId, QString *error);

} // namespace devserver
