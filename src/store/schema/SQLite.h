#pragma once

#include "store/schema/SQLRow.h"

#include <QStringList>
#include <sqlite3.h>

// Thin helpers over SQLCipher's C API shared by the database gateway, the fixture tool and tests:
// opening and keying a file, binding values, reading rows in the app's row format, and one keyed
// connection as an object.
namespace sqlite {

// How openKeyed opens a file: creating it when missing, only an existing one for writing, or only
// for reading.
enum class OpenMode { Create, ReadWrite, ReadOnly };

// The one way the app and its tools open an encrypted database: opens the file in SQLite's
// serialized mode, keys it and proves the key by reading the schema, so a damaged file or another
// key shows here rather than as empty results later. On failure returns nullptr and sets `error` to
// what went wrong in words ("cannot be read: it is damaged, or not written with this app's
// passphrase (file is not a database)", "cannot be written: the disk is full (...)", ...), meant to
// follow the file's name; the file is never changed then. An empty passphrase opens a plain,
// unencrypted file (the local server's store). A file created here takes a random salt for its
// key, or `newFileSalt` when that is given (16 bytes): a file written the same way in every run.
sqlite3 *openKeyed(const QString &path, QByteArrayView passphrase, OpenMode mode, QString *error, const QByteArray &newFileSalt = {});

// The key of a passphrase and a file's salt takes about 40 ms to make, and is kept in memory for
// the process. With a folder it is also kept there as a file that other processes read (the test
// processes, which open the same fixtures again and again); empty, the default: memory only.
void setKeyFolder(const QString &folder);

// Binds statement.values to the placeholders and steps once past every row; true on success.
bool run(sqlite3 *db, const SQLStatement &statement);
// Prepares, binds and reads every row ("<null>" for NULL, later duplicate columns win, invalid
// UTF-8 drops the column). A failing step ends the reading; the rows read so far are returned.
SQLRows query(sqlite3 *db, const SQLStatement &statement);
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
    bool run(const SQLStatement &statement) { return sqlite::run(db_, statement); }
    SQLRows query(const SQLStatement &statement) { return sqlite::query(db_, statement); }
    QString error() const;
    sqlite3 *handle() const { return db_; }
    void close();

private:
    sqlite3 *db_ = nullptr;
    QString openError_;
};

} // namespace sqlite
