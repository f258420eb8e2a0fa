#pragma once

#include "store/BaseModel.h"
#include "store/ZivSQLiteHelper.h"

#include <optional>

// The typed class operations of a record class `D` (derived as `class D : public Model<D>`), on
// D's table in the user database. `D` provides `static const RecordClass &staticClass()`.
// Column names passed in must be keys of D's field table; anything else is refused, so no text
// from outside ever becomes SQL. A record class that shares fields and statements with its
// siblings names their common base (itself a BaseModel) as `Base`.
template <class D, class Base = BaseModel>
class Model : public Base
{
public:
    const RecordClass &recordClass() const override { return D::staticClass(); }
    std::unique_ptr<BaseModel> clone() const override { return std::make_unique<D>(static_cast<const D &>(*this)); }

    static QString getTableName() { return D::staticClass().tableName(); }
    static QString getQueryWithFormat(const QString &format) { return format.isNull() ? QString() : format.arg(getTableName()); }

    static bool createTable()
    {
        const QString sql = D::staticClass().createQuery();
        return !sql.isEmpty() && ZivSQLiteHelper::executeQuery(sql);
    }
    static bool tableExists()
    {
        return ZivSQLiteHelper::readFromDBForUser(
                   true, {QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {getTableName()}})
                   .size() == 1;
    }
    static bool deleteAllObjects() { return ZivSQLiteHelper::executeQuery(q(QStringLiteral("DELETE FROM %1"))); }
    static bool deleteAllObjectsWithLanguage(int language)
    {
        return ZivSQLiteHelper::executeQuery(q(QStringLiteral("DELETE FROM %1 WHERE target_language_id = ?"), {language}));
    }

    // Deletes the rows of these ids, a few hundred per statement, without compacting (a bulk
    // removal, like deleteAllObjects). All in one step (a savepoint, or a transaction of its own):
    // every row goes or none does, and the file takes one write. False when a statement failed.
    static bool deleteObjectsWithIds(const QList<int> &ids)
    {
        constexpr qsizetype kChunk = 500; // below SQLite's limit of bound values per statement
        if (ids.isEmpty())
            return true;
        ZivSQLiteHelper::Savepoint step;
        bool ok = step.isActive();
        for (qsizetype start = 0; ok && start < ids.size(); start += kChunk) {
            const QList<int> chunk = ids.mid(start, kChunk);
            QVariantList values;
            for (int id : chunk)
                values << id;
            QStringList marks(chunk.size(), QStringLiteral("?"));
            ok = ZivSQLiteHelper::executeQuery(q(QStringLiteral("DELETE FROM %1 WHERE id IN (") + marks.join(QStringLiteral(", ")) +
                                                     QLatin1Char(')'),
                                                 values));
        }
        return ok && step.commit();
    }
    static std::optional<D> getFirstObject() { return getModel(q(QStringLiteral("SELECT * FROM %1 ORDER BY id ASC LIMIT 1"))); }
    static std::optional<D> getLastObject() { return getModel(q(QStringLiteral("SELECT * FROM %1 ORDER BY id DESC LIMIT 1"))); }
    static std::optional<D> getObjectById(int id) { return getModel(q(QStringLiteral("SELECT * FROM %1 WHERE id = ?"), {id})); }
    static std::optional<D> getObjectByLanguage(int language)
    {
        return getModel(q(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? LIMIT 1"), {language}));
    }
    // A null text selects the rows where the column IS NULL.
    static std::optional<D> getObjectByColumn(const QString &column, const QString &text)
    {
        if (column.isEmpty() || !knownColumn(column))
            return std::nullopt;
        if (text.isNull())
            return getModel(q(QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL LIMIT 1").arg(QStringLiteral("%1"), column)));
        return getModel(q(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(QStringLiteral("%1"), column), {text}));
    }

    static std::optional<QList<D>> getAllObjects() { return getModels(q(QStringLiteral("SELECT * FROM %1"))); }
    static std::optional<QList<D>> getAllDirtyObjects() { return getModels(q(QStringLiteral("SELECT * FROM %1 WHERE dirty = 1"))); }
    static std::optional<QList<D>> getAllObjectsByLanguage(int language, sqlite::RowSnapshot *rows = nullptr)
    {
        return getModels(q(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ?"), {language}), rows);
    }
    static std::optional<QList<D>> getAllObjectsWhereTextColumn(const QString &column, const QString &text)
    {
        if (!knownColumn(column))
            return std::nullopt;
        return getModels(q(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QStringLiteral("%1"), column), {text}));
    }
    static QList<D> getAllObjectsOrderedBy(const QString &column, bool ascending = true)
    {
        if (column.isEmpty() || !knownColumn(column))
            return {};
        const QString order = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
        return getModels(q(QStringLiteral("SELECT * FROM %1 ORDER BY %2 %3").arg(QStringLiteral("%1"), column, order))).value_or(QList<D>());
    }
    static int getAllObjectsCount() { return count(q(QStringLiteral("SELECT COUNT(*) AS count FROM %1"))); }
    static int getAllDirtyObjectsCount() { return count(q(QStringLiteral("SELECT COUNT(*) AS count FROM %1 WHERE dirty = 1"))); }
    static bool isEmpty() { return getAllObjectsCount() == 0; }
    static bool isDirty() { return getAllDirtyObjectsCount() > 0; }

    // The first row of a query on the user database as a record; no value for a null query or no row.
    // The rows are read by type as SQLite steps to them (BaseModel::readRow of a sqlite::Row).
    static std::optional<D> getModel(const SQLStatement &query)
    {
        if (query.isNull())
            return std::nullopt;
        std::optional<D> first;
        ZivSQLiteHelper::forEachUserRow(query, [&first](const sqlite::Row &row) {
            first.emplace();
            QString error;
            if (!first->readRow(row, &error)) {
                logUnmapped(error);
                first.reset();
            }
            return false;
        });
        return first;
    }
    // Every row of the query as a record; no value for a null query or when a row does not map.
    // A query that cannot run gives the records of the rows read before (none when it never ran).
    // `rows`, where given, gets a copy of each row the records were read from, as SQLite held it
    // (none when no records come).
    static std::optional<QList<D>> getModels(const SQLStatement &query, sqlite::RowSnapshot *rows = nullptr)
    {
        if (rows)
            *rows = sqlite::RowSnapshot();
        if (query.isNull())
            return std::nullopt;
        QList<D> records;
        QList<int> columns;
        bool mapped = true;
        ZivSQLiteHelper::forEachUserRow(query, [&records, &columns, &mapped, rows](const sqlite::Row &row) {
            if (columns.isEmpty())
                columns = BaseModel::columnsOfFields(D::staticClass(), row);
            QString error;
            mapped = records.emplaceBack().readRow(row, columns, &error);
            if (!mapped)
                logUnmapped(error);
            else if (rows)
                rows->append(row);
            return mapped;
        });
        if (!mapped) {
            if (rows)
                *rows = sqlite::RowSnapshot();
            return std::nullopt;
        }
        return records;
    }
    // Each row of the query as a record, handed to `visit` one at a time (no list of them all);
    // `visit` returns false to stop. False for a null query, a query that cannot run or fails on
    // the way (the rows before it were visited), or a row that does not map (logged as getModels
    // logs it).
    static bool forEachModel(const SQLStatement &query, const std::function<bool(const D &)> &visit)
    {
        if (query.isNull())
            return false;
        QList<int> columns;
        bool mapped = true;
        const bool ran = ZivSQLiteHelper::forEachUserRow(query, [&](const sqlite::Row &row) {
            if (columns.isEmpty())
                columns = BaseModel::columnsOfFields(D::staticClass(), row);
            D record;
            QString error;
            mapped = record.readRow(row, columns, &error);
            if (!mapped) {
                logUnmapped(error);
                return false;
            }
            return visit(record);
        });
        return ran && mapped;
    }
    static std::optional<D> fromResult(const SQLRow &row)
    {
        D record;
        QString error;
        if (!record.readRow(row, &error)) {
            logUnmapped(error);
            return std::nullopt;
        }
        return record;
    }
    // Every row mapped; no value when any row fails.
    static std::optional<QList<D>> fromResults(const SQLRows &rows)
    {
        QList<D> records;
        records.reserve(rows.size());
        for (const SQLRow &row : rows) {
            std::optional<D> record = fromResult(row);
            if (!record)
                return std::nullopt;
            records.append(std::move(*record));
        }
        return records;
    }

    // The stored twin (or a new record) with `record`'s content merged in; nothing is saved.
    static D getObjectMergedWithObject(const D *record)
    {
        if (!record)
            return D();
        D merged = record->getUniqueObject().value_or(D());
        merged.mergeObject(*record);
        return merged;
    }
    // The stored twin as it is, or a new record carrying `record`'s content; nothing is saved.
    static D getDatabaseObjectForUniqueObject(const D *record)
    {
        if (!record)
            return D();
        if (std::optional<D> twin = record->getUniqueObject())
            return *twin;
        D fresh;
        fresh.mergeObject(*record);
        return fresh;
    }

    std::optional<D> getUniqueObject() const { return getModel(this->getUniqueQuery()); }
    bool exists() const { return getUniqueObject().has_value(); }

    // The named field of each record, in order, leaving out records without a value.
    static QVariantList getPropertiesWithName(const QString &name, const QList<D> &records)
    {
        QVariantList values;
        for (const D &record : records) {
            const QVariant value = record.valueForField(name);
            if (value.isValid())
                values << value;
        }
        return values;
    }
    static QVariantList getIdsFromObjects(const QList<D> &records) { return getPropertiesWithName(QStringLiteral("objectId"), records); }

private:
    static SQLStatement q(const QString &sql, const QVariantList &values = {}) { return {sql.arg(getTableName()), values}; }
    static void logUnmapped(const QString &error)
    {
        qInfo("%s", qPrintable(QStringLiteral("AWS: %1:%2 error: %3").arg(D::staticClass().className(),
                                                                          QStringLiteral("getModelOfClass:fromResult:"), error)));
    }
    static bool knownColumn(const QString &column)
    {
        if (D::staticClass().hasKey(column))
            return true;
        qWarning("%s: refusing column \"%s\", which is not in its field table", qPrintable(D::staticClass().className()),
                 qPrintable(column));
        return false;
    }
    static int count(const SQLStatement &query)
    {
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, query);
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("count")).toInt();
    }
};
