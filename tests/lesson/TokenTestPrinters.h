/*
 * Lets GoogleTest print Qt strings and geometry: it finds a PrintTo overload through the
 * argument's type, so these must stay in the namespace of the Qt types, here the global one.
 */
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <ostream>

// Readable failure messages for the values the token tests compare.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QPointF &p, std::ostream *out) { *out << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSizeF &s, std::ostream *out) { *out << s.width() << " x " << s.height(); }
inline void PrintTo(const QRectF &r, std::ostream *out)
{
    *out << '(' << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}
