#pragma once

#include "store/schema/SQLRow.h"
#include "store/schema/SQLite.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// The one gateway to the two encrypted databases: the read-only content database shipped with the
// app and the learner's user database in the documents folder. One connection per database,
// shared by every thread: the content connection in SQLite's serialized mode, the user connection
// under the user lock below (SQLite takes no lock of its own per call); content queries are cached
// by text, the least recently read dropped beyond a limit.
class ZivSQLiteHelper
{
public:
    // Opens and keys the content database (user = false) or, copying the template first when the
    // file is missing, the user database (user = true). Starts a new content query cache. A file
    // that cannot be opened (damaged or another key, a read-only file or folder, a full disk) is
    // left untouched, logged and reported as false with the cause in userDatabaseError(). A user
    // database without tables (an empty file) is moved aside and the template copied in its
    // place; every copy of the template makes the version migrations run again.
    static bool initializeSQLiteDBForUser(bool user);

    // Whether the user database is open, and why it is not (a null string while nothing failed):
    // start-up shows one alert for it instead of every later save failing silently.
    static bool isUserDatabaseOpen();
    static QString userDatabaseError();

    // The carry-over of the database of versions before the user database existed.
    static bool isOldDatabaseExists();
    static bool initializeOldDatabase();
    // The completed lessons, recorded conversation lines and whole-conversation recordings of the
    // old database under "progress", "dialogues" and "records"; no value when there is none.
    using OldData = QHash<QString, SQLRows>;
    static std::optional<OldData> saveDataFromOldDatabase();
    // Writes the old data into the user database in one transaction. The old file is deleted only
    // when every insert succeeded; otherwise (also when the transaction cannot begin) nothing is
    // written and the file is kept for the next start. Returns whether all succeeded.
    static bool tranzitionToV2(const OldData &data);

    // The writes below log SQLite's reason once when they fail (a full disk, a read-only file).

    // Runs one or more statements on the user connection (no values bound); result rows are
    // discarded.
    static bool executeQuery(const QString &sql);
    // Runs one statement on the user connection with its values bound.
    static bool executeQuery(const SQLStatement &statement);
    // Runs one insert and reads its row id as one step, so no other thread's insert can come
    // between them. 0 when the insert failed.
    static qint64 executeInsert(const SQLStatement &statement);
    // Runs one statement and reads how many rows it changed as one step; -1 when it failed.
    static int executeUpdate(const SQLStatement &statement);

    // One query on the user (true) or content (false) connection. Content results, failed and
    // empty ones too, are cached by the statement's text and values (see contentCacheBytes).
    static SQLRows readFromDBForUser(bool user, const QString &sql);
    static SQLRows readFromDBForUser(bool user, const SQLStatement &statement);
    // One query on the user connection whose rows are handed to `visit` one by one, their columns
    // read by type (sqlite::forEachRow): no text map per row. The user connection stays locked
    // until it returns. False when the statement cannot run or a step fails.
    static bool forEachUserRow(const SQLStatement &statement, const sqlite::RowVisitor &visit);

    // Deletes from a table of the user database each row of `rows` (whole rows of it, "id" among
    // their columns) whose id is one of `ids` and that still holds exactly what the snapshot holds,
    // every column of it: a row saved since, even with a later update time alone, stays. One
    // statement per row in one step (a savepoint, or a transaction of its own): every such row goes
    // or none does. The number of rows deleted; -1 when a statement failed.
    static int deleteUnchangedUserRows(const QString &table, const sqlite::RowSnapshot &rows, const QSet<qint64> &ids);

    // Whether the content database has the table. Asked once per connection; a missing table is
    // logged the first time, so code that reads an optional table can ask before every query.
    static bool hasContentTable(const QString &table);
    // Column names of a content table in table order (empty for a table that does not exist).
    static QStringList getAllColumnTitlesOfTable(const QString &table);
    static int getTotalNumberOfRowsOfTable(const QString &table, bool userDB);
    // Row id of the last insert through the user connection. Prefer executeInsert, which cannot
    // read another thread's id.
    static int lastInsertId();
    // The content database's "PRAGMA user_version", at least 1.
    static int getAppDatabaseVersion();
    // Closes the content connection and then the user connection; true only when both closed.
    // Content queries running on other threads finish first.
    static bool closeDatabase();

    // One transaction on the user database. It holds the user connection's lock from BEGIN until
    // it commits or rolls back, so other threads' statements wait for it instead of joining it or
    // being rolled back with it; statements of its own thread run inside it. All or nothing: once
    // one of its writes failed it no longer commits. Not committed, it rolls back when it goes
    // away. It lives on one thread and should be short: every other thread's user statement waits
    // for it. A second one on the same thread while one is open does not begin.
    class Transaction
    {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

        // Whether BEGIN succeeded and the transaction has not ended. When it did not begin,
        // statements would each stand alone: callers that need all or nothing stop here.
        [[nodiscard]] bool isActive() const { return active_; }
        // Whether one of its writes failed so far (it will roll back).
        [[nodiscard]] bool hasFailedStatement() const;
        // False when it never began, a write inside it failed or COMMIT failed; it is rolled back
        // then.
        [[nodiscard]] bool commit();
        void rollback();

    private:
        bool active_ = false;
    };

    // One all-or-nothing step that may run inside a Transaction of its thread: there it is a
    // savepoint of that transaction (its failure rolls back its own writes and leaves the
    // transaction able to commit the rest), elsewhere a Transaction of its own. It holds the user
    // connection's lock like a Transaction and, like one, rolls back when it goes away uncommitted.
    class Savepoint
    {
    public:
        Savepoint();
        ~Savepoint();
        Savepoint(const Savepoint &) = delete;
        Savepoint &operator=(const Savepoint &) = delete;

        [[nodiscard]] bool isActive() const;
        // Whether one of its writes failed so far (it will roll back).
        [[nodiscard]] bool hasFailedStatement() const;
        // False when it never began, one of its writes failed or the release failed; its writes
        // are rolled back then.
        [[nodiscard]] bool commit();
        void rollback();

    private:
        std::optional<Transaction> own_; // outside a transaction
        QString name_;                   // inside one
        bool active_ = false;
        bool failedBefore_ = false;      // the enclosing transaction's failure flag at the start
    };

    // Whether this thread holds an open Transaction.
    static bool isInTransaction();

    // File names and the passphrase every database of the app shares.
    static const char *const kPassphrase;
    static QString contentDatabaseFileName();  // "appDataCrypt.sqlite"
    static QString userDatabaseFileName();     // "userDataCrypt.sqlite"
    static QString oldDatabaseFileName();      // "crypted.sqlite"
    static QString userDatabasePath();         // in the documents folder
    static QString oldDatabasePath();          // in the documents folder

    // How many content queries reached the database (cache misses); tests and benchmarks read it.
    static int contentQueryCount();
    // About the bytes of the cached content results. Beyond the limit (1 MB unless set) the least
    // recently read go: the home screen's and the lesson's results fit, while those of lessons
    // played long ago do not stay for the rest of the run.
    static qint64 contentCacheBytes();
    static void setContentCacheLimit(qint64 bytes);
    // A mark of the content cache's reads, and the drop of every result first read after it: the
    // rows a lesson reads for itself go when it ends (read again only if it is played again), while
    // what was read before it stays, even where the lesson read it again.
    static quint64 contentCacheMark();
    static void dropContentCachedSince(quint64 mark);
};
