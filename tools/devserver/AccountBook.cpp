/*
 * Creates accounts, finds them by key, e-mail or linked identity, checks their passwords and
 * merges guests into them, all as rows reached through one Store. Instance writes go through run()
 * or runBound(), which share failed_: once a write is refused, later ones do nothing, while reads
 * still go to the store. accountOfKey() is static and works on the store directly, outside that
 * flag. Merging leaves the guest's row in place with merged_into set, so key lookups follow that
 * column and the e-mail and identity lookups skip such rows. An installation must have been stored
 * before noteInstallation() can link it to an account.
 */
#include "devserver/AccountBook.h"

#include "devserver/RowValues.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QTimeZone>

namespace devserver {

namespace {

// PBKDF2 over SHA-256; enough rounds to be the real thing, few enough for tests that sign up often.
constexpr int kPasswordRounds = 10000;
// As long as one SHA-256 digest, so the derivation needs a single output block. Neither this
// length nor the round count is stored beside a hash: changing either makes every password already
// stored fail its check.
constexpr int kPasswordBytes = 32;

QByteArray randomBytes(int count)
{
    // The generator fills whole 32-bit words, so the count is rounded up: 20 bytes take (20 + 3) /
    // 4 = 5 words, and 5 bytes would take 2 words, of which the last 3 bytes are dropped.
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // This constructor copies the bytes, so the result outlives the local list.
    return QByteArray(reinterpret_cast<const char *>(words.constData()), count);
}

// Both setting and checking a password derive through here, which keeps encoding, rounds and
// length the same on both sides. The salt is passed as raw bytes, not as the hex text kept in the
// table.
QByteArray passwordHash(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kPasswordRounds, kPasswordBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Equal lengths are also what keeps b.at(i) in range in the loop below.
    if (a.size() != b.size())
        return false;
    // Collects every differing bit: 0x41 against 0x43 leaves 0x02, and no later byte can clear it
    // again, so zero at the end means all bytes matched.
    char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

AccountBook::AccountBook(Store &store)
    : store_(store)
{
}

// Each statement can be run again on a store that already has its table. For the same reason, a
// column added here does not reach a table that exists already. UNIQUE columns such as muid accept
// several NULLs in SQLite.
QStringList AccountBook::schema()
{
    return {
        // Guests (state 0) and registered accounts (state 1); the seeded players are accounts too.
        // A guest merged into an account at log-in keeps its row, pointing at the account.
        QStringLiteral("CREATE TABLE IF NOT EXISTS account (id INTEGER PRIMARY KEY, muid TEXT UNIQUE, auth_key TEXT UNIQUE, "
                       "state INTEGER NOT NULL DEFAULT 0, email TEXT, name TEXT, country TEXT, native TEXT, facebook_id TEXT, "
                       "google_id TEXT, picture INTEGER NOT NULL DEFAULT 0, password_hash TEXT, password_salt TEXT, "
                       "mother_lang INTEGER, target_lang INTEGER, time_zone TEXT, created_installation_id TEXT, "
                       "key_used INTEGER NOT NULL DEFAULT 0, merged_into INTEGER, seeded INTEGER NOT NULL DEFAULT 0, "
                       "created_at REAL, updated_at REAL)"),
        // Base64 text: the store's reader hands out text only.
        QStringLiteral("CREATE TABLE IF NOT EXISTS account_picture (account_id INTEGER PRIMARY KEY, data TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS installation (id INTEGER PRIMARY KEY, installation_id TEXT UNIQUE NOT NULL, "
                       "account_id INTEGER, user_id TEXT, bundle_id TEXT, app_version TEXT, app_build TEXT, "
                       "locale_identifier TEXT, time_zone TEXT, country TEXT, device_name TEXT, os_version TEXT, "
                       "fresh_install INTEGER, created_at REAL, updated_at REAL, received_at REAL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS profile (account_id INTEGER NOT NULL, target_language_id INTEGER NOT NULL, "
                       "difficulty INTEGER, score INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 1, "
                       "streak_date TEXT, streak_count INTEGER NOT NULL DEFAULT 0, streak_record INTEGER NOT NULL DEFAULT 0, "
                       "created_at REAL, updated_at REAL, PRIMARY KEY (account_id, target_language_id))"),
        // One row per attempt; the unique key makes a resent copy replace the earlier one.
        QStringLiteral("CREATE TABLE IF NOT EXISTS learning_unit_log (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                       "target_language_id INTEGER NOT NULL, unit_type INTEGER NOT NULL, unit_id TEXT NOT NULL, "
                       "created_at REAL NOT NULL, updated_at REAL, stars INTEGER NOT NULL DEFAULT 0, "
                       "score INTEGER NOT NULL DEFAULT 0, time_spent REAL NOT NULL DEFAULT 0, quiz_index INTEGER, "
                       "difficulty INTEGER, rating REAL, done INTEGER NOT NULL DEFAULT 0, failed INTEGER NOT NULL DEFAULT 0, "
                       "duplicated INTEGER NOT NULL DEFAULT 0, timezone TEXT, received_at REAL, "
                       "UNIQUE (account_id, target_language_id, unit_type, unit_id, created_at))"),
        // Lessons and vocabularies ("lesson", "vocabulary"), daily and weekly lessons ("daily",
        // "weekly"), as the payloads carried them.
        QStringLiteral("CREATE TABLE IF NOT EXISTS unit_completed (account_id INTEGER NOT NULL, target_language_id INTEGER NOT NULL, "
                       "kind TEXT NOT NULL, unit_id INTEGER NOT NULL, started_count INTEGER NOT NULL DEFAULT 0, "
                       "finished_count INTEGER NOT NULL DEFAULT 0, stars_beginner INTEGER NOT NULL DEFAULT 0, "
                       "stars_intermediate INTEGER NOT NULL DEFAULT 0, stars_advanced INTEGER NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (account_id, target_language_id, kind, unit_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS periodic_completed (account_id INTEGER NOT NULL, target_language_id INTEGER NOT NULL, "
                       "kind TEXT NOT NULL, date TEXT NOT NULL, finished_count INTEGER NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (account_id, target_language_id, kind, date))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS conversation_item_recorded (account_id INTEGER NOT NULL, "
                       "target_language_id INTEGER NOT NULL, dialogue_id INTEGER NOT NULL, item_id INTEGER NOT NULL, "
                       "PRIMARY KEY (account_id, target_language_id, dialogue_id, item_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS time_spent (account_id INTEGER NOT NULL, target_language_id INTEGER NOT NULL, "
                       "category_id INTEGER NOT NULL, difficulty INTEGER NOT NULL, lessons REAL NOT NULL DEFAULT 0, "
                       "conversations REAL NOT NULL DEFAULT 0, vocabularies REAL NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (account_id, target_language_id, category_id, difficulty))"),
    };
}

qint64 AccountBook::accountOfKey(Store &store, const QString &authKey)
{
    const SQLRows rows = store.query(QStringLiteral("SELECT id, merged_into, key_used FROM account WHERE auth_key = ?"), {authKey});
    if (rows.isEmpty())
        return 0;
    const SQLRow &row = rows.first();
    // Written only on the first use, so later requests with the key cost no write. The flag goes
    // on the row that owns the key, even if that guest is merged, and it stops reusableGuest()
    // from handing the row out again.
    if (row.value(QStringLiteral("key_used")) != QLatin1String("1"))
        store.run(QStringLiteral("UPDATE account SET key_used = 1 WHERE id = ?"), {row.value(QStringLiteral("id")).toLongLong()});
    const QString merged = row.value(QStringLiteral("merged_into"));
    // One step is enough because mergeGuest() repoints older merges, so no chain has to be walked.
    // With guest 7 merged into 9, the key of 7 gives 9; an unmerged row gives its own id.
    return merged != sqlNullText() ? merged.toLongLong() : row.value(QStringLiteral("id")).toLongLong();
}

bool AccountBook::run(const QString &sql, const QVariantList &values)
{
    if (failed_)
        return false;
    // Only the first refusal reaches this point and is logged; after it the early return above
    // answers for every write.
    if (!store_.run(sql, values)) {
        failed_ = true;
        qWarning("devserver: accounts: the store refused a write: %s", qPrintable(store_.lastError()));
    }
    return !failed_;
}

bool AccountBook::runBound(const QString &sql, const Binding &bind)
{
    if (failed_)
        return false;
    sqlite::StatementLease statement = store_.statement(sql);
    // The order matters: a statement that could not be prepared is never bound, and one whose
    // binding failed is never executed. A false from the binder counts as a refused write like the
    // other two.
    if (!statement.get() || !bind(statement.get()) || !statement.execute()) {
        failed_ = true;
        qWarning("devserver: accounts: the store refused a write: %s", qPrintable(store_.lastError()));
    }
    return !failed_;
}

// Reads the row exactly as asked: the id of a merged guest gives the guest's own data, not that of
// the account it was merged into.
std::optional<AccountBook::Account> AccountBook::account(qint64 id)
{
    const SQLRows rows = store_.query(QStringLiteral("SELECT id, state, muid, email, name, password_hash FROM account WHERE id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    const SQLRow &row = rows.first();
    Account found;
    found.id = id;
    found.state = row.value(QStringLiteral("state")).toInt();
    found.muid = textOf(row, QStringLiteral("muid"));
    found.email = textOf(row, QStringLiteral("email"));
    found.name = textOf(row, QStringLiteral("name"));
    // Only the fact that a hash exists leaves this method, not the hash.
    found.hasPassword = !textOf(row, QStringLiteral("password_hash")).isEmpty();
    return found;
}

qint64 AccountBook::createAccount(int state, const QString &installationId)
{
    const double now = nowSeconds();
    // Stays null when the installation is not registered yet or has no country;
    // storeInstallation() fills it in later, and only where it is still NULL.
    QVariant country;
    if (!installationId.isEmpty()) {
        const QString known = store_.value(QStringLiteral("SELECT country FROM installation WHERE installation_id = ?"), {installationId});
        if (!known.isEmpty())
            country = known;
    }
    if (!run(QStringLiteral("INSERT INTO account (muid, auth_key, state, country, created_installation_id, created_at, updated_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(randomBytes(12).toHex()), QString::fromLatin1(randomBytes(20).toHex()), state, country,
              installationId.isEmpty() ? QVariant() : QVariant(installationId), now, now}))
        return 0;
    // Must be read before any other insert on this store, which would replace the id.
    return store_.lastInsertId();
}

qint64 AccountBook::reusableGuest(const QString &installationId)
{
    if (installationId.isEmpty())
        return 0;
    // Only the newest account of the installation is looked at. If that one is registered, used or
    // merged, the answer is 0 even when an older guest was never used.
    const SQLRows rows = store_.query(QStringLiteral("SELECT id, state, key_used, merged_into FROM account WHERE created_installation_id = ? "
                                                     "ORDER BY id DESC LIMIT 1"),
                                      {installationId});
    if (rows.isEmpty())
        return 0;
    const SQLRow &row = rows.first();
    const bool unused = row.value(QStringLiteral("state")) == QLatin1String("0") && row.value(QStringLiteral("key_used")) == QLatin1String("0")
        && row.value(QStringLiteral("merged_into")) == sqlNullText();
    return unused ? row.value(QStringLiteral("id")).toLongLong() : 0;
}

// The given address is trimmed, the stored one is not. SQLite's lower() folds ASCII letters only,
// so accented capitals still count as different. Row ids start at 1 unless set otherwise, so the
// default exception of 0 shuts out no account, and an empty result converts to 0.
qint64 AccountBook::accountWithEmail(const QString &email, qint64 except)
{
    return store_
        .value(QStringLiteral("SELECT id FROM account WHERE lower(email) = lower(?) AND id != ? AND merged_into IS NULL LIMIT 1"),
               {email.trimmed(), except})
        .toLongLong();
}

qint64 AccountBook::accountWithIdentity(const QString &provider, const QString &identity)
{
    // A column name cannot be bound as a parameter, so it is put into the text. It is one of two
    // literals, whatever the provider says; the identity itself stays bound.
    const QString column = identityColumn(provider);
    return store_.value(QStringLiteral("SELECT id FROM account WHERE %1 = ? AND merged_into IS NULL LIMIT 1").arg(column), {identity})
        .toLongLong();
}

QString AccountBook::identityColumn(const QString &provider)
{
    // Every provider other than "google" falls to the Facebook column, so a third one needs its
    // own case here.
    return provider == QLatin1String("google") ? QStringLiteral("google_id") : QStringLiteral("facebook_id");
}

void AccountBook::update(qint64 id, const QVariantHash &columns)
{
    // A hash has no fixed order, so names and values are gathered in the same loop to keep them
    // paired. For picture = 1 the text becomes "SET picture = ?, updated_at = ? WHERE id = ?" with
    // the values 1, now, id; the id must come last.
    QStringList assignments;
    QVariantList values;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        assignments << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    assignments << QStringLiteral("updated_at = ?");
    values << nowSeconds() << id;
    run(QStringLiteral("UPDATE account SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))), values);
}

void AccountBook::setPassword(qint64 id, const QString &password)
{
    // A new salt for each call, so the same password set twice gives different hashes. Hash and
    // salt go out in one UPDATE and cannot end up from different calls.
    const QByteArray salt = randomBytes(16);
    update(id, {{QStringLiteral("password_hash"), QString::fromLatin1(passwordHash(password, salt).toHex())},
                {QStringLiteral("password_salt"), QString::fromLatin1(salt.toHex())}});
}

bool AccountBook::checkPassword(qint64 id, const QString &password)
{
    const SQLRows rows = store_.query(QStringLiteral("SELECT password_hash, password_salt FROM account WHERE id = ?"), {id});
    if (rows.isEmpty())
        return false;
    const QString hash = textOf(rows.first(), QStringLiteral("password_hash"));
    const QString salt = textOf(rows.first(), QStringLiteral("password_salt"));
    // An account without a password, such as a guest, matches no password at all, not even an
    // empty one.
    if (hash.isEmpty() || salt.isEmpty())
        return false;
    return sameBytes(passwordHash(password, QByteArray::fromHex(salt.toLatin1())), QByteArray::fromHex(hash.toLatin1()));
}

void AccountBook::setPicture(qint64 id, const QByteArray &jpeg)
{
    // The flag is raised only once the data is stored. picture() needs both the row and the flag,
    // so clearing the flag is enough to hide an image.
    if (run(QStringLiteral("INSERT OR REPLACE INTO account_picture (account_id, data) VALUES (?, ?)"), {id, QString::fromLatin1(jpeg.toBase64())}))
        update(id, {{QStringLiteral("picture"), 1}});
}

std::optional<QByteArray> AccountBook::picture(const QString &muid)
{
    const SQLRows rows = store_.query(QStringLiteral("SELECT p.data FROM account_picture AS p JOIN account AS a ON a.id = p.account_id "
                                                     "WHERE a.muid = ? AND a.picture != 0"),
                                      {muid});
    if (rows.isEmpty())
        return std::nullopt;
    return QByteArray::fromBase64(rows.first().value(QStringLiteral("data")).toLatin1());
}

void AccountBook::mergeGuest(qint64 guest, qint64 account)
{
    // An account merged into itself would get merged_into set and vanish from the e-mail and
    // identity lookups; 0 means no account.
    if (guest == account || guest == 0 || account == 0)
        return;
    // Progress and installations move before the guest's row is marked. The last update keeps
    // merges one step deep: if 5 was merged into 7 and 7 now goes into 9, 5 is repointed to 9, as
    // accountOfKey() expects.
    moveProgress(guest, account);
    run(QStringLiteral("UPDATE installation SET account_id = ? WHERE account_id = ?"), {account, guest});
    run(QStringLiteral("UPDATE account SET merged_into = ?, updated_at = ? WHERE id = ?"), {account, nowSeconds(), guest});
    // Whatever was merged into the guest before follows it.
    run(QStringLiteral("UPDATE account SET merged_into = ? WHERE merged_into = ?"), {account, guest});
}

void AccountBook::noteInstallation(qint64 account, const QString &installationId)
{
    // An update only: an installation that has no row yet is not created here.
    if (account != 0 && !installationId.isEmpty())
        run(QStringLiteral("UPDATE installation SET account_id = ? WHERE installation_id = ?"), {account, installationId});
}

void AccountBook::noteTimeZone(qint64 account, const QString &zone)
{
    // A name Qt does not know leaves the earlier zone in place. The write bypasses update(), so
    // updated_at does not move.
    if (account != 0 && !zone.isEmpty() && QTimeZone(zone.toUtf8()).isValid())
        run(QStringLiteral("UPDATE account SET time_zone = ? WHERE id = ?"), {zone, account});
}

QString AccountBook::timeZoneOf(qint64 account)
{
    return store_.value(QStringLiteral("SELECT time_zone FROM account WHERE id = ?"), {account});
}

void AccountBook::storeInstallation(const Fields &installation, qint64 account)
{
    const std::optional<QString> installationId = installation.text(QStringLiteral("installation_id"), true);
    const auto text = [&](const char *key) { return orNull(installation.text(QString::fromLatin1(key))); };
    // The order is that of the INSERT's columns, and the code below picks values by position: 1 is
    // the account, 8 the country, 13 updated_at and 14 the time of receipt. A new column in the
    // middle shifts them.
    const QVariantList values{
        orNull(installationId), account != 0 ? QVariant(account) : QVariant(), text("user_id"), text("bundle_id"), text("app_version"),
        text("app_build"), text("locale_identifier"), text("time_zone"), text("country"), text("device_name"), text("os_version"),
        orNull(installation.integer(QStringLiteral("fresh_install"))), orNull(installation.number(QStringLiteral("created_at"))),
        orNull(installation.number(QStringLiteral("updated_at"))), nowSeconds()};
    // Checked after all members were read, so that every problem is noted and not just the first.
    // The problems belong to the whole body, so one noted earlier elsewhere in it also stops this
    // write.
    if (!installationId || installationId->isEmpty() || installation.problems().any())
        return;
    // The facts of the first registration stay (the app never changes them); a repeat only
    // refreshes the times and the account.
    if (run(QStringLiteral("INSERT OR IGNORE INTO installation (installation_id, account_id, user_id, bundle_id, app_version, app_build, "
                           "locale_identifier, time_zone, country, device_name, os_version, fresh_install, created_at, updated_at, "
                           "received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values)
        && store_.changes() == 0)
        run(QStringLiteral("UPDATE installation SET account_id = coalesce(?, account_id), updated_at = coalesce(?, updated_at), "
                           "received_at = ? WHERE installation_id = ?"),
            {values.at(1), values.at(13), values.at(14), *installationId});
    // A guest made before its installation was registered learns its country now.
    const QVariant country = values.at(8);
    // Runs for repeats too, but fills only a missing country, so one already set is kept.
    if (!country.isNull())
        run(QStringLiteral("UPDATE account SET country = ? WHERE created_installation_id = ? AND country IS NULL"), {country, *installationId});
}

// An unknown id gives an empty object. The id appears twice, as a number and as text. The form
// includes the auth key, so it is meant for the account's own device; publicProfile() is the form
// for other learners.
QJsonObject AccountBook::userForm(qint64 id)
{
    const SQLRows rows = store_.query(QStringLiteral("SELECT * FROM account WHERE id = ?"), {id});
    if (rows.isEmpty())
        return QJsonObject();
    const SQLRow &row = rows.first();
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), QString::number(id)},
        {QStringLiteral("native"), jsonText(row, QStringLiteral("native"))},
        {QStringLiteral("muid"), jsonText(row, QStringLiteral("muid"))},
        {QStringLiteral("facebook"), jsonText(row, QStringLiteral("facebook_id"))},
        {QStringLiteral("google"), jsonText(row, QStringLiteral("google_id"))},
        {QStringLiteral("state"), row.value(QStringLiteral("state")).toInt()},
        {QStringLiteral("country"), jsonText(row, QStringLiteral("country"))},
        {QStringLiteral("name"), jsonText(row, QStringLiteral("name"))},
        {QStringLiteral("email"), jsonText(row, QStringLiteral("email"))},
        {QStringLiteral("picture"), flagOf(row, QStringLiteral("picture"))},
        {QStringLiteral("auth_key"), jsonText(row, QStringLiteral("auth_key"))},
        {QStringLiteral("created_at"), jsonNumber(row, QStringLiteral("created_at"))},
        {QStringLiteral("updated_at"), jsonNumber(row, QStringLiteral("updated_at"))},
        {QStringLiteral("dirty"), 0},
    };
}

} // namespace devserver
