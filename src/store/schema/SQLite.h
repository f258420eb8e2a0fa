#pragma once

#include "store/schema/SQLRow.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>
#include <sqlite3.h>

// Thin helpers over SQLCipher's C API shared by the database gateway, the fixture tool and tests:
// opening and keying a file, binding values, reading rows in the app's row format or by their
// types, keeping a connection's prepared statements, and one keyed connection as an object.
namespace sqlite {

// How openKeyed opens a file: creating it when missing, only an existing one for writing, or only
// for reading.
enum class OpenMode { Create, ReadWrite, ReadOnly };

// Who keeps a connection to one thread at a time. SQLite: a lock of its own around every call
// (its serialized mode), for a connection several threads read at once. The owner: it never lets
// two threads use the connection together (a lock of its own, or one thread only), and SQLite
// takes no lock per call (its multi-thread mode), which a row read column by column or a statement
// bound value by value would pay many times over.
enum class Locking { BySQLite, ByOwner };

// The one way the app and its tools open an encrypted database: opens the file (in SQLite's
// serialized mode unless its owner locks it, see Locking), keys it and proves the key by reading
// the schema, so a damaged file or another key shows here rather than as empty results later. On
// failure returns nullptr and sets `error` to what went wrong in words ("cannot be read: it is
// damaged, or not written with this app's passphrase (file is not a database)", "cannot be
// written: the disk is full (...)", ...), meant to follow the file's name; the file is never
// changed then. An empty passphrase opens a plain, unencrypted file (the local server's store). A
// file created here takes a random salt for its key, or `newFileSalt` when that is given (16
// bytes): a file written the same way in every run.
sqlite3 *openKeyed(const QString &path, QByteArrayView passphrase, OpenMode mode, QString *error, const QByteArray &newFileSalt = {},
                   Locking locking = Locking::BySQLite);

// The key of a passphrase and a file's salt takes about 40 ms to make, and is kept in memory for
// the process. With a folder it is also kept there as a file that other processes read (the test
// processes, which open the same fixtures again and again); empty, the default: memory only.
void setKeyFolder(const QString &folder);

// The prepared statements of one connection, kept by their SQL text: a statement run again and
// again (a record's save, each row of a bulk write) is compiled once, then reset and bound anew on
// every use. Whoever owns the connection owns its cache and clears it before closing the
// connection (SQLite does not close a connection whose statements are alive). A statement whose
// step failed is finalized, so its next use prepares it again; one that a schema change outdated
// is prepared again by SQLite itself. Not thread-safe: the connection's owner serializes its use.
class StatementCache
{
public:
    // At most `capacity` statements are kept; the one used longest ago goes first.
    explicit StatementCache(int capacity = 100);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // Finalizes every kept statement (one in use when its use ends).
    void clear();
    int size() const { return int(statements_.size()); }

private:
    friend class StatementLease;
    // The statement of `sql` on `db` ready to be bound: a kept one reset, or a new one (kept when
    // there is room). Null when it cannot be prepared. `kept` says whether it must come back.
    sqlite3_stmt *take(sqlite3 *db, const QString &sql, bool *kept);
    // A statement taken back after its use: reset for the next one, or finalized after a failure.
    void giveBack(const QString &sql, sqlite3_stmt *stmt, bool failed);

    struct Kept
    {
        sqlite3_stmt *stmt = nullptr;
        quint64 lastUse = 0;
        bool inUse = false;
        bool cleared = false; // cleared while in use: finalized when its use ends
    };
    sqlite3 *db_ = nullptr;
    QHash<QString, Kept> statements_;
    quint64 uses_ = 0;
    int capacity_;
};

// A statement of a connection for one use (a call, or a loop of its caller's): taken from the
// cache and given back to it, or prepared for this use alone when there is no cache (or the kept one
// is in use). Made from a statement, it is bound with the statement's values; made from the text
// alone, its caller binds it (sqlite3_bind_*), as often as it runs it. A step that failed marks it:
// it is then finalized, not kept. get() is null when it could not be prepared or bound.
class StatementLease
{
public:
    StatementLease(sqlite3 *db, const SQLStatement &statement, StatementCache *cache);
    StatementLease(sqlite3 *db, const QString &sql, StatementCache *cache);
    ~StatementLease();
    StatementLease(const StatementLease &) = delete;
    StatementLease &operator=(const StatementLease &) = delete;

    sqlite3_stmt *get() const { return stmt_; }
    int step();
    // Steps past every row, then resets the statement for the next values its caller binds; false
    // when a step failed.
    bool execute();

private:
    void release(bool failed);

    StatementCache *cache_;
    QString sql_;
    sqlite3_stmt *stmt_ = nullptr;
    bool kept_ = false;
    bool failed_ = false;
};

// One result row while a query steps (forEachRow), each column read by its SQLite type. Valid only
// during the call it is handed to.
class Row
{
public:
    Row(sqlite3_stmt *stmt, const QHash<QString, int> &columns)
        : stmt_(stmt)
        , columns_(columns)
    {
    }

    int columnCount() const { return sqlite3_column_count(stmt_); }
    QString columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }
    // The column of that name (the later of two of one name, as in SQLRow); -1 when none.
    int columnIndex(const QString &name) const { return columns_.value(name, -1); }
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int column) const { return sqlite3_column_type(stmt_, column); }
    bool isNull(int column) const { return type(column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    // The column as text, as query() reads it (SQLite writes numbers as text); a null string for
    // NULL, no value for bytes that are not UTF-8.
    std::optional<QString> text(int column) const;
    // The column as a value of its type: qint64, double, QString (no value for text that is not
    // UTF-8), QByteArray, or a null QVariant for NULL.
    std::optional<QVariant> value(int column) const;
    // The bytes of a text (UTF-8) or blob column as SQLite holds them, valid until the next step;
    // empty for other types.
    QByteArrayView bytes(int column) const;

private:
    sqlite3_stmt *stmt_;
    const QHash<QString, int> &columns_;
};

// Whole rows as SQLite holds them, each value copied by its storage type without a conversion (a
// real number exactly, a text as its bytes): kept to compare with the rows stored later, as a
// delete of only the rows unchanged since does (ZivSQLiteHelper::deleteUnchangedUserRows).
class RowSnapshot
{
public:
    // Copies every column of the row; the first row appended names the columns, and every later
    // one must have the same.
    void append(const Row &row);
    qsizetype size() const { return columns_.isEmpty() ? 0 : values_.size() / columns_.size(); }
    const QStringList &columns() const { return columns_; }
    // A value of a row as a whole number (0 when it holds none).
    qint64 integer(qsizetype row, int column) const;
    // Binds the row's values in column order to the statement's parameters 1, 2, ...
    bool bind(sqlite3_stmt *stmt, qsizetype row) const;

private:
    struct Value
    {
        int type = SQLITE_NULL;
        int size = 0; // a text's or blob's bytes
        union {
            qint64 integer = 0;
            double real;
            qsizetype offset; // of a text's or blob's bytes in bytes_
        };
    };
    QStringList columns_;
    QList<Value> values_; // row after row
    QByteArray bytes_;    // the texts and blobs, one after another
};

// Visits a row; false stops the query.
using RowVisitor = std::function<bool(const Row &)>;

// With a cache the statement comes from it (and goes back to it); without one it is prepared for
// this call alone.
// Binds statement.values to the placeholders and steps once past every row; true on success.
bool run(sqlite3 *db, const SQLStatement &statement, StatementCache *cache = nullptr);
// Prepares, binds and reads every row ("<null>" for NULL, later duplicate columns win, invalid
// UTF-8 drops the column). A failing step ends the reading; the rows read so far are returned.
SQLRows query(sqlite3 *db, const SQLStatement &statement, StatementCache *cache = nullptr);
// Prepares, binds and hands each row to `visit` as SQLite steps to it, its columns read by type
// (no text map per row). False when the statement cannot be prepared or a step fails; the rows
// visited before stay visited. A visitor that returns false ends the query early, successfully.
bool forEachRow(sqlite3 *db, const SQLStatement &statement, const RowVisitor &visit, StatementCache *cache = nullptr);
// The result column names of a query, without stepping it.
QStringList columnNames(sqlite3 *db, const QString &sql);
// Whether the keyed connection can read its schema (false for a wrong key or a damaged file).
bool canReadSchema(sqlite3 *db);
// A table or column name as a quoted SQL identifier.
QString quoteIdentifier(const QString &name);

// One keyed connection, closed when it goes away.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when missing) and keys the file through openKeyed; false with error() when it
    // cannot be used.
    bool open(const QString &path, const QByteArray &passphrase, const QByteArray &newFileSalt = {});
    bool exec(const QString &sql);
    bool run(const SQLStatement &statement) { return sqlite::run(db_, statement, &statements_); }
    SQLRows query(const SQLStatement &statement) { return sqlite::query(db_, statement, &statements_); }
    bool forEachRow(const SQLStatement &statement, const RowVisitor &visit) { return sqlite::forEachRow(db_, statement, visit, &statements_); }
    QString error() const;
    sqlite3 *handle() const { return db_; }
    void close();

private:
    sqlite3 *db_ = nullptr;
    StatementCache statements_;
    QString openError_;
};

} // namespace sqlite
