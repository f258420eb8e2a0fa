#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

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
