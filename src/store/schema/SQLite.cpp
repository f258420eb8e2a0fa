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

sqlite3_stmt *prepare(sqlite3 *db, const SQLStatement &statement)
{
    if (!db)
        return nullptr;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (sqlite3_bind_parameter_count(stmt) != statement.values.size()) {
        qWarning("SQL statement expects %d values, got %d: %s", sqlite3_bind_parameter_count(stmt),
                 int(statement.values.size()), sql.constData());
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (int i = 0; i < statement.values.size(); ++i) {
        if (!bindValue(stmt, i + 1, statement.values.at(i))) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
    }
    return stmt;
}

} // namespace

bool run(sqlite3 *db, const SQLStatement &statement)
{
    sqlite3_stmt *stmt = prepare(db, statement);
    if (!stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

SQLRows query(sqlite3 *db, const SQLStatement &statement)
{
    SQLRows rows;
    sqlite3_stmt *stmt = prepare(db, statement);
    if (!stmt)
        return rows;
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        SQLRow row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                row.insert(names.at(i), sqlNullText());
                continue;
            }
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            const int size = sqlite3_column_bytes(stmt, i);
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString value = decoder(QByteArrayView(text, size));
            if (decoder.hasError())
                row.remove(names.at(i)); // not text: the column is left out, even over an earlier twin
            else
                row.insert(names.at(i), value.isNull() ? QString(QLatin1String("")) : value);
        }
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

QStringList columnNames(sqlite3 *db, const QString &sql)
{
    QStringList names;
    sqlite3_stmt *stmt = prepare(db, {sql, {}});
    if (!stmt)
        return names;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    sqlite3_finalize(stmt);
    return names;
}

sqlite3 *openKeyed(const QString &path, QByteArrayView passphrase, OpenMode mode, QString *error, const QByteArray &newFileSalt)
{
    int flags = SQLITE_OPEN_FULLMUTEX;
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
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

} // namespace sqlite
