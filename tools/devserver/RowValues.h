#pragma once

// Small conversions between the store's text rows, bound values and JSON, shared by the parts of
// the server.

#include "store/schema/SQLRow.h"

#include <QDateTime>
#include <QJsonValue>
#include <QVariant>
#include <optional>

namespace devserver {

inline double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// A column's text; empty for NULL.
inline QString textOf(const SQLRow &row, const QString &column)
{
    const QString value = row.value(column);
    return value == sqlNullText() ? QString() : value;
}

// A column's text, or JSON null when it is NULL or empty.
inline QJsonValue textOrNull(const SQLRow &row, const QString &column)
{
    const QString value = textOf(row, column);
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

inline QJsonValue jsonText(const SQLRow &row, const QString &column)
{
    const QString value = row.value(column, sqlNullText());
    return value == sqlNullText() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

inline QJsonValue jsonNumber(const SQLRow &row, const QString &column)
{
    const QString value = row.value(column, sqlNullText());
    return value == sqlNullText() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toDouble());
}

inline QJsonValue jsonInteger(const SQLRow &row, const QString &column)
{
    const QString value = row.value(column, sqlNullText());
    return value == sqlNullText() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toLongLong());
}

// A flag column: set when it holds something other than 0.
inline bool flagOf(const SQLRow &row, const QString &column)
{
    const QString value = textOf(row, column);
    return !value.isEmpty() && value != QLatin1String("0");
}

// A column as a bound value of its type; NULL for NULL. (Text bound into a numeric comparison
// would compare as text.)
inline QVariant integerOf(const SQLRow &row, const QString &column)
{
    const QString value = row.value(column, sqlNullText());
    return value == sqlNullText() ? QVariant() : QVariant(value.toLongLong());
}

inline QVariant realOf(const SQLRow &row, const QString &column)
{
    const QString value = row.value(column, sqlNullText());
    return value == sqlNullText() ? QVariant() : QVariant(value.toDouble());
}

// A bound value: NULL for an absent one.
template <typename T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace devserver
