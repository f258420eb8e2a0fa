#include "devserver/Store.h"

#include "store/schema/SQLite.h"

namespace devserver {

Store::Store() = default;

Store::~Store()
{
    statements_.clear();
    if (db_)
        sqlite3_close(db_);
}

bool Store::open(const QString &path)
{
    const QString file = path.isEmpty() ? QStringLiteral(":memory:") : path;
    // The server's store is a plain SQLite file: opened without a key. The server answers on its
    // one thread, so SQLite need not lock the connection on every call.
    db_ = sqlite::openKeyed(file, {}, sqlite::OpenMode::Create, &error_, {}, sqlite::Locking::ByOwner);
    if (!db_)
        return false;
    sqlite3_busy_timeout(db_, 5000);
    // A file store keeps a write-ahead log synced at checkpoints: a killed server loses nothing it
    // committed, and a request does not wait on the disk at every commit (the server answers on its
    // one thread, so a slow disk would otherwise hold up every reply behind it).
    if (!path.isEmpty()) {
        run(QStringLiteral("PRAGMA journal_mode = WAL"));
        run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS store_state (name TEXT PRIMARY KEY, value TEXT)"));
    return true;
}

void Store::addSchema(const QStringList &statements)
{
    schema_ << statements;
    for (const QString &statement : statements)
        if (!run(statement))
            qWarning("devserver: store: cannot create a table: %s", qPrintable(lastError()));
}

void Store::addSeed(std::function<void(Store &)> seed) { seeds_ << std::move(seed); }

void Store::seedIfNew()
{
    if (value(QStringLiteral("SELECT value FROM store_state WHERE name = 'seeded'")) == QLatin1String("1"))
        return;
    transaction([this] {
        for (const auto &seed : std::as_const(seeds_))
            seed(*this);
        return run(QStringLiteral("INSERT OR REPLACE INTO store_state (name, value) VALUES ('seeded', '1')"));
    });
}

bool Store::reset()
{
    const bool emptied = transaction([this] {
        for (const SQLRow &row : query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
            if (!run(QStringLiteral("DELETE FROM %1").arg(sqlite::quoteIdentifier(row.value(QStringLiteral("name"))))))
                return false;
        return true;
    });
    if (emptied)
        seedIfNew();
    return emptied;
}

bool Store::run(const SQLStatement &statement) { return sqlite::run(db_, statement, &statements_); }

SQLRows Store::query(const QString &sql, const QVariantList &values) { return sqlite::query(db_, SQLStatement{sql, values}, &statements_); }

QString Store::value(const QString &sql, const QVariantList &values)
{
    QString found;
    sqlite::forEachRow(
        db_, SQLStatement{sql, values},
        [&found](const sqlite::Row &row) {
            if (row.columnCount() > 0) {
                // Of two columns named as the first one, the later: as a text row keeps them.
                found = row.text(row.columnIndex(row.columnName(0))).value_or(QString());
            }
            return false;
        },
        &statements_);
    return found;
}

qint64 Store::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Store::changes() const { return sqlite3_changes(db_); }
QString Store::lastError() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

bool Store::transaction(const std::function<bool()> &work)
{
    if (inTransaction_) // a nested call joins the running transaction
        return work();
    if (!run(QStringLiteral("BEGIN IMMEDIATE"))) {
        qWarning("devserver: store: cannot begin a transaction: %s", qPrintable(lastError()));
        return false;
    }
    inTransaction_ = true;
    const bool ok = work();
    inTransaction_ = false;
    if (ok && run(QStringLiteral("COMMIT")))
        return true;
    run(QStringLiteral("ROLLBACK"));
    return false;
}

} // namespace devserver
