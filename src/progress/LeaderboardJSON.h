#pragma once

// Reading the members of a leaderboard reply's rows: a member of the wrong type reads as absent,
// so a broken row never gives a key like "5", a name like "true" or a rank cut from 2.5.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cmath>
#include <limits>
#include <optional>

namespace LeaderboardJSON {

// A string member; null otherwise.
inline QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A whole number an int holds; none otherwise.
inline std::optional<int> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

inline int integer(const QJsonObject &object, const QString &key) { return integer(object.value(key)).value_or(0); }

// A boolean, or a number (not 0 is true); false otherwise.
inline bool flag(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() != 0;
}

// The whole numbers of an array member, in order.
inline QList<int> integers(const QJsonObject &object, const QString &key)
{
    QList<int> numbers;
    for (const QJsonValue &item : object.value(key).toArray())
        if (const std::optional<int> number = integer(item))
            numbers << *number;
    return numbers;
}

} // namespace LeaderboardJSON
