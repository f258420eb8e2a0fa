/*
 * Prints a QString in quotes and a QVariant as type and value, such as int(5), when a GoogleTest
 * comparison fails.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}
