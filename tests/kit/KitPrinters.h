/*
 * GoogleTest picks these PrintTo overloads by argument type when an assertion fails, so strings
 * print in quotes, lists in brackets, dates in ISO form and colours as alpha-first hex, with
 * invalid colours spelled out.
 */
#pragma once

// Readable failure messages for Qt strings in kit's tests.

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *out) { *out << '[' << list.join(", ").toStdString() << ']'; }
inline void PrintTo(const QDate &date, std::ostream *out) { *out << date.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QColor &colour, std::ostream *out)
{
    *out << (colour.isValid() ? colour.name(QColor::HexArgb).toStdString() : std::string("(invalid colour)"));
}
