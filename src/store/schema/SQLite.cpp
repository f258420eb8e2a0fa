#include "store/schema/SQLite.h"

#include <QFile>
#include <QStringDecoder>

namespace sqlite {

namespace {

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

bool Database::open(const QString &path, const QByteArray &passphrase)
{
    close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
        openError_ = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
        close();
        return false;
    }
    sqlite3_key(db_, passphrase.constData(), int(passphrase.size()));
    if (!canReadSchema(db_)) {
        openError_ = QString::fromUtf8(sqlite3_errmsg(db_));
        close();
        return false;
    }
    return true;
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
