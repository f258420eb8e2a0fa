#include "store/schema/SQLite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <openssl/evp.h>

namespace sqlite {

namespace {

// SQLCipher's key of a file is its passphrase stretched with the file's salt (the first 16 bytes of
// the file, in clear) by PBKDF2-HMAC-SHA1 in 64,000 rounds, 32 bytes long. The stretching is most
// of the cost of opening a file (about 40 ms), so it is done here, once for a passphrase and a
// salt in the process, and the connection is keyed with the stretched key itself: a file reopened,
// or a copy of it, is keyed at once. The file is the same as SQLCipher writes from the passphrase.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kKeyRounds = 64000;

struct KeyMemory
{
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys; // SHA-256 of salt and passphrase -> key
    QString folder;                     // where they are kept as files too, or empty
};

KeyMemory &keyMemory()
{
    static KeyMemory memory;
    return memory;
}

QByteArray stretchedKey(QByteArrayView passphrase, const QByteArray &salt)
{
    KeyMemory &memory = keyMemory();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(passphrase);
    const QByteArray id = hash.result();
    QString keptFile;
    {
        QMutexLocker locker(&memory.mutex);
        if (const auto known = memory.keys.constFind(id); known != memory.keys.cend())
            return *known;
        if (!memory.folder.isEmpty())
            keptFile = memory.folder + QLatin1Char('/') + QString::fromLatin1(id.toHex());
    }
    QByteArray key;
    if (QFile kept(keptFile); !keptFile.isEmpty() && kept.open(QIODevice::ReadOnly))
        key = kept.read(kKeyBytes + 1);
    if (key.size() != kKeyBytes) {
        key = QByteArray(kKeyBytes, Qt::Uninitialized);
        if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), int(passphrase.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                                   int(salt.size()), kKeyRounds, kKeyBytes, reinterpret_cast<unsigned char *>(key.data()))
            != 1)
            return QByteArray();
        if (QSaveFile kept(keptFile); !keptFile.isEmpty() && kept.open(QIODevice::WriteOnly)) {
            kept.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            if (kept.write(key) == key.size())
                kept.commit();
        }
    }
    QMutexLocker locker(&memory.mutex);
    memory.keys.insert(id, key);
    return key;
}

// Keys the connection of `path` with the stretched key of the passphrase and the file's salt; a
// file still without its first page gets a new salt with the key. Falls back to SQLCipher's own
// stretching when the key cannot be made here.
bool keyConnection(sqlite3 *db, const QString &path, QByteArrayView passphrase, const QByteArray &newFileSalt)
{
    QByteArray salt;
    QFile file(path);
    bool written = false;
    if (file.open(QIODevice::ReadOnly)) {
        salt = file.read(kSaltBytes);
        written = file.size() > 0;
    }
    // An empty file whose pages still wait in its write-ahead log is left to SQLCipher.
    if (!written && QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return sqlite3_key(db, passphrase.data(), int(passphrase.size())) == SQLITE_OK;
    const bool newSalt = !written;
    if (newSalt && newFileSalt.size() == kSaltBytes) {
        salt = newFileSalt;
    } else if (newSalt) {
        quint32 random[kSaltBytes / sizeof(quint32)];
        QRandomGenerator::system()->fillRange(random);
        salt = QByteArray(reinterpret_cast<const char *>(random), kSaltBytes);
    }
    const QByteArray key = salt.size() == kSaltBytes ? stretchedKey(passphrase, salt) : QByteArray();
    if (key.isEmpty())
        return sqlite3_key(db, passphrase.data(), int(passphrase.size())) == SQLITE_OK;
    // "x'<key>'" for a file that has its salt, "x'<key><salt>'" for one that takes it now.
    const QByteArray raw = "x'" + (newSalt ? key + salt : key).toHex() + "'";
    return sqlite3_key(db, raw.constData(), int(raw.size())) == SQLITE_OK;
}

// Why a connection could not be opened or read, in the words the start-up shows: a read-only
// folder or a full disk is no reason to call the learner's file damaged.
QString openFailure(sqlite3 *db)
{
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    QString cause;
    if (systemError == ENOSPC || (code & 0xff) == SQLITE_FULL)
        cause = QStringLiteral("cannot be written: the disk is full");
    else if (systemError == EACCES || systemError == EPERM || systemError == EROFS || (code & 0xff) == SQLITE_READONLY
             || (code & 0xff) == SQLITE_PERM)
        cause = QStringLiteral("cannot be written: the file or its folder is read-only");
    else if ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT)
        cause = QStringLiteral("cannot be read: it is damaged, or not written with this app's passphrase");
    else if ((code & 0xff) == SQLITE_IOERR)
        cause = QStringLiteral("cannot be read or written: the disk failed");
    else
        cause = QStringLiteral("cannot be opened");
    return QStringLiteral("%1 (%2)").arg(cause, detail);
}

bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Binds the values to a prepared statement's placeholders, after checking that they are as many.
bool bindAll(sqlite3_stmt *stmt, const SQLStatement &statement)
{
    if (sqlite3_bind_parameter_count(stmt) != statement.values.size()) {
        qWarning("SQL statement expects %d values, got %d: %s", sqlite3_bind_parameter_count(stmt), int(statement.values.size()),
                 qPrintable(statement.sql));
        return false;
    }
    for (int i = 0; i < statement.values.size(); ++i)
        if (!bindValue(stmt, i + 1, statement.values.at(i)))
            return false;
    return true;
}

sqlite3_stmt *prepareText(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// The text of the bytes of a column; no value when they are not UTF-8.
std::optional<QString> utf8Column(sqlite3_stmt *stmt, int column)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString value = decoder(QByteArrayView(text, size));
    if (decoder.hasError())
        return std::nullopt;
    return value.isNull() ? QString(QLatin1String("")) : value;
}

} // namespace

StatementLease::StatementLease(sqlite3 *db, const SQLStatement &statement, StatementCache *cache)
    : StatementLease(db, statement.sql, cache)
{
    if (stmt_ && !bindAll(stmt_, statement))
        release(true);
}

StatementLease::StatementLease(sqlite3 *db, const QString &sql, StatementCache *cache)
    : cache_(cache)
    , sql_(sql)
{
    if (db)
        stmt_ = cache_ ? cache_->take(db, sql_, &kept_) : prepareText(db, sql_);
}

StatementLease::~StatementLease() { release(failed_); }

int StatementLease::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failed_ = true;
    return rc;
}

bool StatementLease::execute()
{
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    return true;
}

void StatementLease::release(bool failed)
{
    if (!stmt_)
        return;
    if (kept_)
        cache_->giveBack(sql_, stmt_, failed);
    else
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

StatementCache::StatementCache(int capacity)
    : capacity_(qMax(1, capacity))
{
}

StatementCache::~StatementCache() { clear(); }

void StatementCache::clear()
{
    for (auto it = statements_.begin(); it != statements_.end();) {
        if (it->inUse) {
            it->cleared = true;
            ++it;
            continue;
        }
        sqlite3_finalize(it->stmt);
        it = statements_.erase(it);
    }
    db_ = nullptr;
}

sqlite3_stmt *StatementCache::take(sqlite3 *db, const QString &sql, bool *kept)
{
    *kept = false;
    if (db != db_) {
        // Statements of another connection (or of a handle since closed and reused) are of no use.
        clear();
        db_ = db;
    }
    const auto found = statements_.find(sql);
    if (found != statements_.end()) {
        // One in use (a visitor running the same statement again inside its query) is left alone:
        // this use gets its own.
        if (found->inUse)
            return prepareText(db, sql);
        found->inUse = true;
        found->lastUse = ++uses_;
        *kept = true;
        return found->stmt;
    }
    sqlite3_stmt *stmt = prepareText(db, sql);
    if (!stmt)
        return nullptr;
    if (statements_.size() >= capacity_) {
        auto oldest = statements_.end();
        for (auto it = statements_.begin(); it != statements_.end(); ++it)
            if (!it->inUse && (oldest == statements_.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        if (oldest == statements_.end())
            return stmt; // every kept one is in use: this one is not kept
        sqlite3_finalize(oldest->stmt);
        statements_.erase(oldest);
    }
    statements_.insert(sql, Kept{stmt, ++uses_, true});
    *kept = true;
    return stmt;
}

void StatementCache::giveBack(const QString &sql, sqlite3_stmt *stmt, bool failed)
{
    const auto found = statements_.find(sql);
    if (found == statements_.end() || found->stmt != stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    if (failed || found->cleared) {
        // Finalizing keeps the step's error as the connection's message for the caller to read.
        sqlite3_finalize(stmt);
        statements_.erase(found);
        return;
    }
    sqlite3_reset(stmt);
    // The bound copies of texts and blobs go now, not when the statement is next used.
    sqlite3_clear_bindings(stmt);
    found->inUse = false;
}

std::optional<QString> Row::text(int column) const
{
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
        return QString();
    return utf8Column(stmt_, column);
}

std::optional<QVariant> Row::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(stmt_, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default:
        if (std::optional<QString> text = utf8Column(stmt_, column))
            return QVariant(*text);
        return std::nullopt;
    }
}

QByteArrayView Row::bytes(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_TEXT:
        return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)), sqlite3_column_bytes(stmt_, column));
    case SQLITE_BLOB:
        return QByteArrayView(static_cast<const char *>(sqlite3_column_blob(stmt_, column)), sqlite3_column_bytes(stmt_, column));
    default: return QByteArrayView();
    }
}

void RowSnapshot::append(const Row &row)
{
    const int count = row.columnCount();
    if (columns_.isEmpty())
        for (int column = 0; column < count; ++column)
            columns_ << row.columnName(column);
    for (int column = 0; column < count; ++column) {
        Value &value = values_.emplaceBack();
        value.type = row.type(column);
        switch (value.type) {
        case SQLITE_INTEGER: value.integer = row.integer(column); break;
        case SQLITE_FLOAT: value.real = row.real(column); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const QByteArrayView bytes = row.bytes(column);
            value.offset = bytes_.size();
            value.size = int(bytes.size());
            bytes_.append(bytes);
            break;
        }
        default: break;
        }
    }
}

qint64 RowSnapshot::integer(qsizetype row, int column) const
{
    const Value &value = values_.at(row * columns_.size() + column);
    return value.type == SQLITE_INTEGER ? value.integer : 0;
}

bool RowSnapshot::bind(sqlite3_stmt *stmt, qsizetype row) const
{
    const qsizetype first = row * columns_.size();
    for (int column = 0; column < columns_.size(); ++column) {
        const Value &value = values_.at(first + column);
        int rc;
        switch (value.type) {
        case SQLITE_INTEGER: rc = sqlite3_bind_int64(stmt, column + 1, value.integer); break;
        case SQLITE_FLOAT: rc = sqlite3_bind_double(stmt, column + 1, value.real); break;
        // The bytes stay in the snapshot while the statement runs.
        case SQLITE_TEXT: rc = sqlite3_bind_text(stmt, column + 1, bytes_.constData() + value.offset, value.size, SQLITE_STATIC); break;
        case SQLITE_BLOB: rc = sqlite3_bind_blob(stmt, column + 1, bytes_.constData() + value.offset, value.size, SQLITE_STATIC); break;
        default: rc = sqlite3_bind_null(stmt, column + 1);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

namespace {

QHash<QString, int> columnIndexes(sqlite3_stmt *stmt)
{
    QHash<QString, int> columns;
    const int count = sqlite3_column_count(stmt);
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)), i); // a later twin wins
    return columns;
}

} // namespace

bool run(sqlite3 *db, const SQLStatement &statement, StatementCache *cache)
{
    StatementLease stmt(db, statement, cache);
    if (!stmt.get())
        return false;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

SQLRows query(sqlite3 *db, const SQLStatement &statement, StatementCache *cache)
{
    SQLRows rows;
    StatementLease stmt(db, statement, cache);
    if (!stmt.get())
        return rows;
    QStringList names;
    int columns = 0;
    while (stmt.step() == SQLITE_ROW) {
        // Named after the first step: a kept statement that a schema change outdated is prepared
        // again by it, and may have other columns since.
        if (rows.isEmpty()) {
            columns = sqlite3_column_count(stmt.get());
            for (int i = 0; i < columns; ++i)
                names << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
        }
        SQLRow row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(stmt.get(), i) == SQLITE_NULL) {
                row.insert(names.at(i), sqlNullText());
                continue;
            }
            if (std::optional<QString> value = utf8Column(stmt.get(), i))
                row.insert(names.at(i), *value);
            else
                row.remove(names.at(i)); // not text: the column is left out, even over an earlier twin
        }
        rows.append(row);
    }
    return rows;
}

bool forEachRow(sqlite3 *db, const SQLStatement &statement, const RowVisitor &visit, StatementCache *cache)
{
    StatementLease stmt(db, statement, cache);
    if (!stmt.get())
        return false;
    QHash<QString, int> columns;
    bool first = true;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        if (first) {
            columns = columnIndexes(stmt.get());
            first = false;
        }
        if (!visit(Row(stmt.get(), columns)))
            return true;
    }
    return rc == SQLITE_DONE;
}

QStringList columnNames(sqlite3 *db, const QString &sql)
{
    QStringList names;
    sqlite3_stmt *stmt = db ? prepareText(db, sql) : nullptr;
    if (stmt && !bindAll(stmt, {sql, {}})) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (!stmt)
        return names;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    sqlite3_finalize(stmt);
    return names;
}

sqlite3 *openKeyed(const QString &path, QByteArrayView passphrase, OpenMode mode, QString *error, const QByteArray &newFileSalt,
                   Locking locking)
{
    int flags = locking == Locking::BySQLite ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) == SQLITE_OK
        && (passphrase.isEmpty() || keyConnection(db, path, passphrase, newFileSalt)) && canReadSchema(db);
    if (ok)
        return db;
    if (error)
        *error = openFailure(db);
    sqlite3_close(db);
    return nullptr;
}

void setKeyFolder(const QString &folder)
{
    KeyMemory &memory = keyMemory();
    // Files made with a random salt add a key each; a folder grown large starts again.
    constexpr qsizetype kMostKept = 2000;
    if (QDir kept(folder); !folder.isEmpty() && kept.exists() && kept.count() > kMostKept)
        kept.removeRecursively();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    QMutexLocker locker(&memory.mutex);
    memory.folder = folder;
}

bool canReadSchema(sqlite3 *db)
{
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Database::~Database() { close(); }

bool Database::open(const QString &path, const QByteArray &passphrase, const QByteArray &newFileSalt)
{
    close();
    db_ = openKeyed(path, passphrase, OpenMode::Create, &openError_, newFileSalt);
    return db_ != nullptr;
}

bool Database::exec(const QString &sql)
{
    return db_ && sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString Database::error() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : openError_;
}

void Database::close()
{
    statements_.clear();
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

} // namespace sqlite
