#pragma once

#include <QString>
#include <QStringList>

// Writes small encrypted databases for tests and the store-fixtures tool: a content database with
// every table and column the app reads (a few rows each), the user template as the app ships it
// (only the tables no code creates), and a database of the oldest versions ("crypted.sqlite").
// All are keyed with the app's passphrase. Each function replaces an existing file.
namespace StoreFixtures {

// Language tags given content tables; word ids 1-6 exist in each.
QStringList contentLanguageTags();

bool writeContentDatabase(const QString &path, int userVersion = 3, QString *error = nullptr);
bool writeUserTemplate(const QString &path, QString *error = nullptr);
// Two completed lessons (ids 3 and 7) and one open one, two recorded conversation lines (one of
// them with a path, one without a recording) and one whole-conversation recording.
bool writeOldDatabase(const QString &path, QString *error = nullptr);

// All three under their app names ("appDataCrypt.sqlite", "userDataCrypt.sqlite", "crypted.sqlite")
// in `folder`.
bool writeAll(const QString &folder, QString *error = nullptr);

} // namespace StoreFixtures
