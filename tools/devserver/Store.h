#pragma once

#include "store/schema/SQLRow.h"
#include "store/schema/SQLite.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <sqlite3.h>

namespace devserver {

// The server's own plain SQLite file (or a throw-away one in memory). The parts of the server add
// their tables and their seed; reset() empties every table and seeds again.
class Store
{
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // path empty: in memory. False with error() when it cannot be opened.
    bool open(const QString &path);
    QString error() const { return error_; }

    // Statements that create a part's tables ("CREATE TABLE IF NOT EXISTS ..."), run at once and
    // again on reset; and a function that seeds the part's rows, run when the store is new or reset.
    void addSchema(const QStringList &statements);
    void addSeed(std::function<void(Store &)> seed);
    // Seeds the store when it holds no seeded rows yet (a fresh file).
    void seedIfNew();
    // Drops every row and seeds again.
    bool reset();

    // Statements are prepared once per text and kept (a request that stores thousands of logs runs
    // the same two statements for each).
    bool run(const SQLStatement &statement);
    bool run(const QString &sql, const QVariantList &values = {}) { return run(SQLStatement{sql, values}); }
    // The kept statement of `sql` for its caller to bind and run (sqlite::StatementLease): a
    // statement run for each of thousands of rows binds their values straight from where they are.
    sqlite::StatementLease statement(const QString &sql) { return sqlite::StatementLease(db_, sql, &statements_); }
    SQLRows query(const QString &sql, const QVariantList &values = {});
    // Each row handed to `visit` as SQLite steps to it, by the columns' types (sqlite::forEachRow).
    bool forEachRow(const QString &sql, const QVariantList &values, const sqlite::RowVisitor &visit)
    {
        return sqlite::forEachRow(db_, SQLStatement{sql, values}, visit, &statements_);
    }
    // The first column of the first row, or a null string.
    QString value(const QString &sql, const QVariantList &values = {});
    qint64 lastInsertId() const;
    int changes() const;
    QString lastError() const;

    // All statements of a request in one transaction: committed when `work` returns true, rolled
    // back otherwise (and when BEGIN fails, `work` does not run). Returns what was committed.
    bool transaction(const std::function<bool()> &work);

private:
    sqlite3 *db_ = nullptr;
    sqlite::StatementCache statements_;
    QString error_;
    QStringList schema_;
    QList<std::function<void(Store &)>> seeds_;
    bool inTransaction_ = false;
};

} // namespace devserver
