#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// One result row: column name to the column's text ("<null>" for NULL). Later duplicate columns
// win; a value that is not valid UTF-8 leaves its column out.
using SQLRow = QHash<QString, QString>;
// The rows of one query, in the order SQLite returned them.
using SQLRows = QList<SQLRow>;

// A statement and the values bound to its "?" placeholders, in order. Values are never written
// into the SQL text; only table and column names from the code's own constants are.
struct SQLStatement
{
    QString sql;
    QVariantList values;

    bool isNull() const { return sql.isEmpty(); }
};

// The text a NULL column reads as.
inline const QString &sqlNullText()
{
    static const QString text = QStringLiteral("<null>");
    return text;
}

// A column's text, null for NULL or a missing column.
inline QString sqlText(const SQLRow &row, const QString &column)
{
    const QString text = row.value(column);
    return text == sqlNullText() ? QString() : text;
}

// The same for a row that may be missing (null then).
inline QString sqlText(const std::optional<SQLRow> &row, const QString &column)
{
    return row ? sqlText(*row, column) : QString();
}
