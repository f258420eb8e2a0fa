#include "store/ZivSQLiteHelper.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/SQLite.h"
#include "store/MigrationRunner.h"
#include "store/Util.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QReadWriteLock>
#include <algorithm>
#include <atomic>

namespace {

// Connections and the content cache. The user lock makes a write and the reading of its row id or
// change count one step for every thread sharing the user connection, and a transaction one block.
// Content readers share the content lock while they use the connection; opening and closing take
// it alone, so no reader is left holding a connection that was closed under it.
QReadWriteLock gContentLock;
sqlite3 *gContent = nullptr;
sqlite3 *gUser = nullptr;
// The user connection's prepared statements (every save goes through them), guarded by the user
// lock and finalized before the connection closes or changes.
sqlite::StatementCache gUserStatements;
QRecursiveMutex gUserLock;
QString gUserError;

// Content results by statement, the least recently read dropped beyond the byte limit: every
// lesson reads its own quizzes, and kept for the run they grew with each lesson started.
struct CachedContentRows
{
    SQLRows rows;
    qint64 bytes = 0;
    quint64 lastUse = 0;
    quint64 firstUse = 0; // when it was read from the database
};
QMutex gCacheLock;
QHash<QString, CachedContentRows> gContentCache;
qint64 gContentCacheBytes = 0;
qint64 gContentCacheLimit = 1024 * 1024;
quint64 gContentCacheUses = 0;
QHash<QString, bool> gContentTables; // whether the content database has the table
std::atomic<int> gContentQueries{0};

void resetContentCache()
{
    QMutexLocker lock(&gCacheLock);
    gContentCache.clear();
    gContentCacheBytes = 0;
    gContentTables.clear();
}

// About what a result takes in memory: a row is a hash (its table and first block of sixteen
// slots, about a kilobyte), and each column two strings with their headers.
qint64 contentRowsBytes(const QString &key, const SQLRows &rows)
{
    constexpr qint64 perRow = 1024;
    constexpr qint64 perColumn = 64;
    qint64 bytes = 2 * key.size() + 64;
    for (const SQLRow &row : rows) {
        bytes += perRow;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            bytes += perColumn + 2 * (it.key().size() + it.value().size());
    }
    return bytes;
}

// Drops the least recently read results until the cache is within its limit. Holds gCacheLock.
void trimContentCache()
{
    if (gContentCacheBytes <= gContentCacheLimit)
        return;
    QList<QHash<QString, CachedContentRows>::const_iterator> entries;
    entries.reserve(gContentCache.size());
    for (auto it = gContentCache.cbegin(); it != gContentCache.cend(); ++it)
        entries.append(it);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a->lastUse < b->lastUse; });
    QStringList dropped;
    qint64 bytes = gContentCacheBytes;
    for (const auto &it : entries) {
        if (bytes <= gContentCacheLimit)
            break;
        bytes -= it->bytes;
        dropped.append(it.key());
    }
    for (const QString &key : dropped)
        gContentCache.remove(key);
    gContentCacheBytes = bytes;
}

QString cacheKey(const SQLStatement &statement)
{
    if (statement.values.isEmpty())
        return statement.sql;
    QString key = statement.sql;
    for (const QVariant &value : statement.values) {
        key += QChar(0x1e);
        key += QString::fromLatin1(value.typeName() ? value.typeName() : "null");
        key += QLatin1Char(':');
        key += value.toString();
    }
    return key;
}

void logText(const QString &line)
{
    qInfo("%s", qPrintable(line));
}

// Whether this thread holds an open transaction, and whether one of its writes failed: such a
// transaction never commits.
thread_local bool tInTransaction = false;
thread_local bool tTransactionFailed = false;
// Open savepoints of this thread's transaction, for their names.
thread_local int tSavepointDepth = 0;

// A failed write on the user connection, logged once here with SQLite's reason (a full disk, a
// read-only file, a broken statement), so callers that only see false do not fail silently.
// The caller holds the user lock, so the message is this statement's.
void logUserFailure(const QString &sql)
{
    if (tInTransaction)
        tTransactionFailed = true;
    if (!gUser) {
        logText(QStringLiteral("Error: the user database is not open: %1").arg(sql));
        return;
    }
    logText(QStringLiteral("Error: %1 (SQLite %2): %3")
                .arg(QString::fromUtf8(sqlite3_errmsg(gUser)))
                .arg(sqlite3_extended_errcode(gUser))
                .arg(sql));
}

// Opens and keys one database (see sqlite::openKeyed). The file is never changed when this fails.
// The user connection (and the old database that borrows its place) is used under the user lock
// only: SQLite need not lock it again on every call (a log read column by column, a row bound value
// by value). The content connection is read by several threads at once and keeps SQLite's lock.
sqlite3 *openKeyed(const QString &path, const QString &what, QString *error, sqlite::Locking locking = sqlite::Locking::BySQLite)
{
    QString reason;
    sqlite3 *db = sqlite::openKeyed(path, ZivSQLiteHelper::kPassphrase, sqlite::OpenMode::Create, &reason, {}, locking);
    if (!db) {
        *error = QStringLiteral("%1 database %2 %3; the file is left as it is").arg(what, path, reason);
        logText(QStringLiteral("Error: %1").arg(*error));
    }
    return db;
}

// Whether an open database holds any table of its own (SQLite's bookkeeping tables aside): an
// empty file opens as a healthy empty database.
bool hasTables(sqlite3 *db)
{
    const SQLRows rows = sqlite::query(
        db, {QStringLiteral("SELECT count(*) AS tables FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"), {}});
    return !rows.isEmpty() && rows.first().value(QStringLiteral("tables")).toInt() > 0;
}

// Moves a user database that holds nothing aside, with its journal files, so the template takes
// its place and the file stays for inspection.
void setAside(const QString &path)
{
    const QString aside = kit::StoredFile::moveAside(path, "ZivSQLiteHelper", "copying the template in its place");
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    logText(QStringLiteral("Error: user database %1 holds no tables (an empty file); moved to %2, starting again from the template")
                .arg(path, aside));
}

// Copies the template to the user database's place; the error, or a null string.
QString copyTemplate(const QString &target)
{
    const QString templatePath = kit::AppPaths::pathForResource(ZivSQLiteHelper::userDatabaseFileName());
    if (templatePath.isEmpty())
        return QStringLiteral("the template %1 is missing from the resource folders").arg(ZivSQLiteHelper::userDatabaseFileName());
    // A fresh copy holds none of the tables the version blocks add: they must run again.
    MigrationRunner::resetMigratedVersion();
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the template %1: %2").arg(templatePath, source.errorString());
    const QByteArray bytes = source.readAll();
    if (bytes.size() != source.size())
        return QStringLiteral("cannot read the whole template %1 (%2 of %3 bytes)").arg(templatePath).arg(bytes.size()).arg(source.size());
    // Through the stored-file writer: a copy whose last write failed (a full disk) never takes the
    // database's place, and the error names the system's reason.
    QString reason;
    if (!kit::StoredFile::write(target, bytes, &reason))
        return QStringLiteral("cannot copy %1 to %2: %3").arg(templatePath, target, reason);
    const qint64 written = QFileInfo(target).size();
    if (written != bytes.size())
        return QStringLiteral("user database %1 cannot be written: the disk is full (%2 of the %3 bytes of %4 copied)")
            .arg(target)
            .arg(written)
            .arg(bytes.size())
            .arg(templatePath);
    return QString();
}

SQLRows readRows(sqlite3 *db, const SQLStatement &statement, sqlite::StatementCache *cache = nullptr)
{
    return db ? sqlite::query(db, statement, cache) : SQLRows();
}

// Closes the user connection (the caller holds the user lock); its statements go first.
bool closeUserConnection()
{
    gUserStatements.clear();
    return sqlite3_close(gUser) == SQLITE_OK;
}

QString lastPathComponent(const QString &path)
{
    return path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
}

// The carry-over's value for a numeric column: the old row's text, NULL for a NULL column.
QVariant oldValue(const SQLRow &row, const QString &column)
{
    const QString text = row.value(column, sqlNullText());
    return text == sqlNullText() ? QVariant() : QVariant(text);
}

QString shown(const QVariant &value)
{
    return value.isNull() ? sqlNullText() : value.toString();
}

} // namespace

const char *const ZivSQLiteHelper::kPassphrase = ContentSchema::kPassphrase.data();

QString ZivSQLiteHelper::contentDatabaseFileName() { return QLatin1String(ContentSchema::kContentDatabaseFileName.data(), qsizetype(ContentSchema::kContentDatabaseFileName.size())); }
QString ZivSQLiteHelper::userDatabaseFileName() { return QLatin1String(ContentSchema::kUserTemplateFileName.data(), qsizetype(ContentSchema::kUserTemplateFileName.size())); }
QString ZivSQLiteHelper::oldDatabaseFileName() { return QStringLiteral("crypted.sqlite"); }

QString ZivSQLiteHelper::userDatabasePath()
{
    return kit::AppPaths::documentsDirectory() + QLatin1Char('/') + userDatabaseFileName();
}

QString ZivSQLiteHelper::oldDatabasePath()
{
    return kit::AppPaths::documentsDirectory() + QLatin1Char('/') + oldDatabaseFileName();
}

bool ZivSQLiteHelper::initializeSQLiteDBForUser(bool user)
{
    resetContentCache();
    if (!user) {
        const QString path = kit::AppPaths::pathForResource(contentDatabaseFileName());
        logText(QStringLiteral("appdata: %1").arg(path));
        if (path.isEmpty()) {
            // Opening with "create" would make an empty database somewhere: report the missing file.
            logText(QStringLiteral("Error: %1 is missing from the resource folders").arg(contentDatabaseFileName()));
            return false;
        }
        QString error;
        sqlite3 *db = openKeyed(path, QStringLiteral("content"), &error);
        if (!db)
            return false;
        sqlite3 *old;
        {
            QWriteLocker lock(&gContentLock);
            old = gContent;
            gContent = db;
            resetContentCache(); // nothing read from the old connection outlives it
        }
        sqlite3_close(old);
        logText(QStringLiteral("appDB initialized successfully"));
        return true;
    }

    QMutexLocker lock(&gUserLock);
    const QString target = userDatabasePath();
    logText(QStringLiteral("target: %1").arg(target));
    QString error;
    sqlite3 *db = nullptr;
    if (QFileInfo::exists(target)) {
        db = openKeyed(target, QStringLiteral("user"), &error, sqlite::Locking::ByOwner);
        if (db && !hasTables(db)) {
            sqlite3_close(db);
            db = nullptr;
            setAside(target);
        }
        if (!db && !error.isEmpty()) {
            gUserError = error;
            return false;
        }
    }
    if (!db) {
        error = copyTemplate(target);
        if (!error.isEmpty()) {
            QFile::remove(target); // a partial copy must not pass for the user database next time
            logText(QStringLiteral("Error: %1").arg(error));
            gUserError = error;
            return false;
        }
        // The copy takes the template's mode (read-only where resources are installed so, readable
        // by all): the learner's database is theirs to read and write, and nobody else's.
        QFile::setPermissions(target, QFile::WriteOwner | QFile::ReadOwner);
        Util::addSkipBackupAttributeToItemAtURL(target);
        db = openKeyed(target, QStringLiteral("user"), &error, sqlite::Locking::ByOwner);
        if (!db) {
            gUserError = error;
            return false;
        }
    }
    closeUserConnection();
    gUser = db;
    gUserError.clear();
    logText(QStringLiteral("userDB initialized successfully"));
    executeQuery(QStringLiteral("PRAGMA journal_mode=WAL;"));
    // With the write-ahead log a commit need not wait for the disk: a killed app keeps every
    // commit (the log is in the system's hands), and a power cut can take back only the last ones,
    // never leave the file damaged. The disk is synced at each checkpoint.
    executeQuery(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    return true;
}

bool ZivSQLiteHelper::isUserDatabaseOpen()
{
    QMutexLocker lock(&gUserLock);
    return gUser != nullptr;
}

QString ZivSQLiteHelper::userDatabaseError()
{
    QMutexLocker lock(&gUserLock);
    return gUserError;
}

bool ZivSQLiteHelper::isOldDatabaseExists()
{
    const QString path = oldDatabasePath();
    logText(QStringLiteral("target: %1").arg(path));
    return QFileInfo::exists(path);
}

bool ZivSQLiteHelper::initializeOldDatabase()
{
    if (!isOldDatabaseExists())
        return false;
    QString error;
    sqlite3 *db = openKeyed(oldDatabasePath(), QStringLiteral("old"), &error, sqlite::Locking::ByOwner);
    if (!db)
        return false;
    QMutexLocker lock(&gUserLock);
    // The old database borrows the user connection until the carry-over has read it.
    closeUserConnection();
    gUser = db;
    logText(QStringLiteral("userDB initialized successfully"));
    return true;
}

std::optional<ZivSQLiteHelper::OldData> ZivSQLiteHelper::saveDataFromOldDatabase()
{
    if (!initializeOldDatabase())
        return std::nullopt;
    OldData data;
    data.insert(QStringLiteral("progress"), readFromDBForUser(true, QStringLiteral("SELECT * FROM lesson WHERE completed = 1")));
    data.insert(QStringLiteral("dialogues"),
                readFromDBForUser(true, QStringLiteral("SELECT * FROM dialogue_item WHERE recorded_audio <> '' AND recorded_audio IS NOT NULL")));
    data.insert(QStringLiteral("records"), readFromDBForUser(true, QStringLiteral("SELECT * FROM dialogue_recorded")));
    closeDatabase();
    return data;
}

bool ZivSQLiteHelper::tranzitionToV2(const OldData &data)
{
    // All or nothing: a failed carry-over leaves no half of the rows behind, so the next start can
    // carry the kept file over again without doubling anything. Without a transaction each insert
    // would stand on its own, so none runs.
    Transaction transaction;
    if (!transaction.isActive()) {
        logText(QStringLiteral("Error: the carry-over of %1 cannot begin a transaction; the file is kept for the next start")
                    .arg(oldDatabaseFileName()));
        return false;
    }
    bool allSucceeded = true;
    auto run = [&](const SQLStatement &statement, const QString &shownSql) {
        const bool ok = executeQuery(statement);
        allSucceeded = allSucceeded && ok;
        logText(QStringLiteral("Query %1 executed: %2").arg(shownSql).arg(ok ? 1 : 0));
    };
    for (const SQLRow &row : data.value(QStringLiteral("progress"))) {
        const QVariant lessonId = oldValue(row, QStringLiteral("id"));
        run({QStringLiteral("INSERT INTO lesson_complete(lesson_id, finished_count, last_updated) VALUES(?, 1, datetime('now','localtime'))"),
             {lessonId}},
            QStringLiteral("INSERT INTO lesson_complete(lesson_id, finished_count, last_updated) VALUES(%1, 1, datetime('now','localtime'))")
                .arg(shown(lessonId)));
    }
    for (const SQLRow &row : data.value(QStringLiteral("dialogues"))) {
        const QVariant dialogueId = oldValue(row, QStringLiteral("dialogue_id"));
        const QString audio = lastPathComponent(row.value(QStringLiteral("recorded_audio")));
        const QVariant sentenceId = oldValue(row, QStringLiteral("sentence_id"));
        run({QStringLiteral("INSERT INTO dialogue_complete(dialogue_id, recorded_audio, sentence_id, created_time) VALUES(?, ?, ?, datetime('now','localtime'))"),
             {dialogueId, audio, sentenceId}},
            QStringLiteral("INSERT INTO dialogue_complete(dialogue_id, recorded_audio, sentence_id, created_time) VALUES(%1, '%2', %3, datetime('now','localtime'))")
                .arg(shown(dialogueId), audio, shown(sentenceId)));
    }
    for (const SQLRow &row : data.value(QStringLiteral("records"))) {
        const QVariant dialogueId = oldValue(row, QStringLiteral("dialogue_id"));
        const QString audio = lastPathComponent(row.value(QStringLiteral("recorded_audio")));
        const QVariant mode = oldValue(row, QStringLiteral("mode"));
        run({QStringLiteral("INSERT INTO dialogue_recorded(dialogue_id, recorded_audio, mode, created_time) VALUES(?, ?, ?, datetime('now','localtime'))"),
             {dialogueId, audio, mode}},
            QStringLiteral("INSERT INTO dialogue_recorded(dialogue_id, recorded_audio, mode, created_time) VALUES(%1, '%2', %3, datetime('now','localtime'))")
                .arg(shown(dialogueId), audio, shown(mode)));
    }
    if (allSucceeded)
        allSucceeded = transaction.commit();
    else
        transaction.rollback();
    if (allSucceeded)
        QFile::remove(oldDatabasePath());
    else
        logText(QStringLiteral("Error: some data of %1 could not be carried over; the file is kept for the next start")
                    .arg(oldDatabaseFileName()));
    return allSucceeded;
}

bool ZivSQLiteHelper::executeQuery(const QString &sql)
{
    QMutexLocker lock(&gUserLock);
    if (gUser && sqlite3_exec(gUser, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    logUserFailure(sql);
    return false;
}

bool ZivSQLiteHelper::executeQuery(const SQLStatement &statement)
{
    return executeUpdate(statement) >= 0;
}

qint64 ZivSQLiteHelper::executeInsert(const SQLStatement &statement)
{
    QMutexLocker lock(&gUserLock);
    if (!gUser || !sqlite::run(gUser, statement, &gUserStatements)) {
        logUserFailure(statement.sql);
        return 0;
    }
    return sqlite3_last_insert_rowid(gUser);
}

int ZivSQLiteHelper::executeUpdate(const SQLStatement &statement)
{
    QMutexLocker lock(&gUserLock);
    if (!gUser || !sqlite::run(gUser, statement, &gUserStatements)) {
        logUserFailure(statement.sql);
        return -1;
    }
    return sqlite3_changes(gUser);
}

SQLRows ZivSQLiteHelper::readFromDBForUser(bool user, const QString &sql)
{
    return readFromDBForUser(user, SQLStatement{sql, {}});
}

SQLRows ZivSQLiteHelper::readFromDBForUser(bool user, const SQLStatement &statement)
{
    if (user) {
        QMutexLocker lock(&gUserLock);
        return readRows(gUser, statement, &gUserStatements);
    }
    const QString key = cacheKey(statement);
    {
        QMutexLocker lock(&gCacheLock);
        const auto hit = gContentCache.find(key);
        if (hit != gContentCache.end()) {
            hit->lastUse = ++gContentCacheUses;
            return hit->rows;
        }
    }
    // Held until the rows are cached: a connection opened meanwhile starts its cache afterwards.
    QReadLocker lock(&gContentLock);
    ++gContentQueries;
    SQLRows rows = readRows(gContent, statement);
    QMutexLocker cacheLock(&gCacheLock);
    // Another thread may have read it meanwhile: count its bytes once.
    const auto earlier = gContentCache.constFind(key);
    if (earlier != gContentCache.constEnd())
        gContentCacheBytes -= earlier->bytes;
    const qint64 bytes = contentRowsBytes(key, rows);
    const quint64 use = ++gContentCacheUses;
    gContentCache.insert(key, {rows, bytes, use, use});
    gContentCacheBytes += bytes;
    trimContentCache();
    return rows;
}

bool ZivSQLiteHelper::forEachUserRow(const SQLStatement &statement, const sqlite::RowVisitor &visit)
{
    QMutexLocker lock(&gUserLock);
    return gUser && sqlite::forEachRow(gUser, statement, visit, &gUserStatements);
}

int ZivSQLiteHelper::deleteUnchangedUserRows(const QString &table, const sqlite::RowSnapshot &rows, const QSet<qint64> &ids)
{
    const int idColumn = int(rows.columns().indexOf(QStringLiteral("id")));
    if (rows.size() == 0 || ids.isEmpty())
        return 0;
    if (idColumn < 0)
        return -1;
    // Each column as it was: IS also matches NULL, and a value bound by its storage type compares
    // exactly (a real number to the last bit, a text byte for byte). The id finds the row.
    QStringList conditions;
    for (const QString &column : rows.columns())
        conditions << (column == QLatin1String("id") ? QStringLiteral("%1 = ?") : QStringLiteral("%1 IS ?"))
                          .arg(sqlite::quoteIdentifier(column));
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(sqlite::quoteIdentifier(table), conditions.join(QStringLiteral(" AND ")));
    Savepoint step;
    if (!step.isActive())
        return -1;
    int deleted = 0;
    {
        sqlite::StatementLease lease(gUser, sql, &gUserStatements);
        if (!lease.get()) {
            logUserFailure(sql);
            return -1;
        }
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (!ids.contains(rows.integer(row, idColumn)))
                continue;
            if (!rows.bind(lease.get(), row) || !lease.execute()) {
                logUserFailure(sql);
                return -1;
            }
            deleted += sqlite3_changes(gUser);
        }
    }
    return step.commit() ? deleted : -1;
}

bool ZivSQLiteHelper::hasContentTable(const QString &table)
{
    {
        QMutexLocker lock(&gCacheLock);
        const auto known = gContentTables.constFind(table);
        if (known != gContentTables.constEnd())
            return *known;
    }
    QReadLocker lock(&gContentLock);
    if (!gContent)
        return false;
    const bool exists = !sqlite::query(gContent, SQLStatement{QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}}).isEmpty();
    QMutexLocker cacheLock(&gCacheLock);
    if (!gContentTables.contains(table)) {
        gContentTables.insert(table, exists);
        if (!exists)
            qWarning("The content database has no table %s", qPrintable(table));
    }
    return exists;
}

QStringList ZivSQLiteHelper::getAllColumnTitlesOfTable(const QString &table)
{
    QReadLocker lock(&gContentLock);
    if (!gContent)
        return {};
    return sqlite::columnNames(gContent, QStringLiteral("SELECT * FROM %1 ORDER BY ROWID ASC LIMIT 1").arg(sqlite::quoteIdentifier(table)));
}

int ZivSQLiteHelper::getTotalNumberOfRowsOfTable(const QString &table, bool userDB)
{
    const SQLRows rows = readFromDBForUser(userDB, QStringLiteral("SELECT count() as rowCount FROM %1").arg(sqlite::quoteIdentifier(table)));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("rowCount")).toInt();
}

int ZivSQLiteHelper::lastInsertId()
{
    QMutexLocker lock(&gUserLock);
    return gUser ? int(sqlite3_last_insert_rowid(gUser)) : 0;
}

int ZivSQLiteHelper::getAppDatabaseVersion()
{
    const SQLRows rows = readFromDBForUser(false, QStringLiteral("PRAGMA user_version"));
    if (rows.isEmpty())
        return 1;
    const QString text = rows.first().value(QStringLiteral("user_version"));
    if (text.isEmpty())
        return 1;
    return std::max(1, text.toInt());
}

bool ZivSQLiteHelper::closeDatabase()
{
    // A connection that fails to close stays set, so nothing reads freed memory through it.
    bool contentClosed;
    {
        QWriteLocker lock(&gContentLock);
        contentClosed = sqlite3_close(gContent) == SQLITE_OK;
        if (contentClosed)
            gContent = nullptr;
    }
    QMutexLocker lock(&gUserLock);
    const bool userClosed = closeUserConnection();
    if (userClosed)
        gUser = nullptr;
    return contentClosed && userClosed;
}

ZivSQLiteHelper::Transaction::Transaction()
{
    gUserLock.lock();
    // Not a second transaction on the same thread: SQLite has no nested BEGIN.
    active_ = !tInTransaction && executeQuery(QStringLiteral("BEGIN TRANSACTION"));
    if (active_) {
        tInTransaction = true;
        tTransactionFailed = false;
    }
}

ZivSQLiteHelper::Transaction::~Transaction()
{
    if (active_)
        rollback();
    gUserLock.unlock();
}

bool ZivSQLiteHelper::isInTransaction() { return tInTransaction; }

ZivSQLiteHelper::Savepoint::Savepoint()
{
    gUserLock.lock();
    if (!tInTransaction) {
        own_.emplace();
        active_ = own_->isActive();
        return;
    }
    // Its own failure flag while it is open: a failed write of the step must not keep the
    // enclosing transaction from committing the other steps once the step is rolled back.
    failedBefore_ = tTransactionFailed;
    tTransactionFailed = false;
    name_ = QStringLiteral("step_%1").arg(++tSavepointDepth);
    active_ = executeQuery(QStringLiteral("SAVEPOINT %1").arg(name_));
    if (!active_) {
        --tSavepointDepth;
        tTransactionFailed = failedBefore_;
    }
}

ZivSQLiteHelper::Savepoint::~Savepoint()
{
    if (active_)
        rollback();
    own_.reset();
    gUserLock.unlock();
}

bool ZivSQLiteHelper::Savepoint::isActive() const { return active_; }

bool ZivSQLiteHelper::Savepoint::hasFailedStatement() const
{
    return own_ ? own_->hasFailedStatement() : active_ && tTransactionFailed;
}

bool ZivSQLiteHelper::Savepoint::commit()
{
    if (!active_)
        return false;
    if (own_) {
        active_ = false;
        return own_->commit();
    }
    if (tTransactionFailed) {
        logText(QStringLiteral("Error: a statement of step %1 failed; nothing of it is kept").arg(name_));
        rollback();
        return false;
    }
    active_ = false;
    --tSavepointDepth;
    if (executeQuery(QStringLiteral("RELEASE SAVEPOINT %1").arg(name_))) {
        tTransactionFailed = failedBefore_;
        return true;
    }
    // Its writes stay in the enclosing transaction unreleased: that one must not commit them.
    return false;
}

void ZivSQLiteHelper::Savepoint::rollback()
{
    if (!active_)
        return;
    active_ = false;
    if (own_) {
        own_->rollback();
        return;
    }
    --tSavepointDepth;
    tTransactionFailed = false;
    if (executeQuery(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(name_)))
        tTransactionFailed = failedBefore_;
    // Otherwise the flag stays set: the enclosing transaction holds writes of a step it could not
    // undo and must not commit.
}

bool ZivSQLiteHelper::Transaction::hasFailedStatement() const
{
    return active_ && tTransactionFailed;
}

bool ZivSQLiteHelper::Transaction::commit()
{
    if (!active_)
        return false;
    if (tTransactionFailed) {
        logText(QStringLiteral("Error: a statement of the transaction failed; nothing of it is kept"));
        rollback();
        return false;
    }
    active_ = false;
    tInTransaction = false;
    if (executeQuery(QStringLiteral("COMMIT TRANSACTION")))
        return true;
    // A commit that failed (a full disk) may leave the transaction open: end it here, not in
    // another thread's next statement.
    if (gUser && !sqlite3_get_autocommit(gUser))
        executeQuery(QStringLiteral("ROLLBACK TRANSACTION"));
    return false;
}

void ZivSQLiteHelper::Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    tInTransaction = false;
    executeQuery(QStringLiteral("ROLLBACK TRANSACTION"));
}

int ZivSQLiteHelper::contentQueryCount() { return gContentQueries.load(); }

qint64 ZivSQLiteHelper::contentCacheBytes()
{
    QMutexLocker lock(&gCacheLock);
    return gContentCacheBytes;
}

quint64 ZivSQLiteHelper::contentCacheMark()
{
    QMutexLocker lock(&gCacheLock);
    return gContentCacheUses;
}

void ZivSQLiteHelper::dropContentCachedSince(quint64 mark)
{
    QMutexLocker lock(&gCacheLock);
    for (auto it = gContentCache.begin(); it != gContentCache.end();) {
        if (it->firstUse > mark) {
            gContentCacheBytes -= it->bytes;
            it = gContentCache.erase(it);
        } else {
            ++it;
        }
    }
}

void ZivSQLiteHelper::setContentCacheLimit(qint64 bytes)
{
    QMutexLocker lock(&gCacheLock);
    gContentCacheLimit = bytes;
    trimContentCache();
}
