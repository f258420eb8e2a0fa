/*
 * Picks a point, size or rect by device class and does plain arithmetic on such values. The class
 * hands each choice to IOUtilitiesGlobals, which reads the device on every call, so a result must
 * be asked for again if the device class changes. The free functions below it keep no state: they
 * take their arguments by value and return a new value, so calls can be nested in any order.
 * Negative results pass through unclamped.
 */
#pragma once

#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cmath>

// Points, sizes and rects chosen per device class, as IOUtilitiesGlobals chooses values.
class CGGeometryIOUtilities
{
public:
    CGGeometryIOUtilities() = delete;

    // The device is asked for the pad first, then for the short phone, so phone4 is used only off
    // the pad. All three arguments are evaluated whichever is returned.
    static QPointF getPointByDeviceForPad(QPointF pad, QPointF phone5, QPointF phone4)
    {
        return IOUtilitiesGlobals::getObjectByDeviceForPad(pad, phone5, phone4);
    }
    // Both phone classes share the one value: with pad (20, 30) and phone (8, 12), every phone
    // gets (8, 12).
    static QPointF getPointByDeviceForPad(QPointF pad, QPointF phone) { return getPointByDeviceForPad(pad, phone, phone); }
    static QSizeF getSizeByDeviceForPad(QSizeF pad, QSizeF phone5, QSizeF phone4)
    {
        return IOUtilitiesGlobals::getObjectByDeviceForPad(pad, phone5, phone4);
    }
    static QSizeF getSizeByDeviceForPad(QSizeF pad, QSizeF phone) { return getSizeByDeviceForPad(pad, phone, phone); }
    static QRectF getFrameByDeviceForPad(const QRectF &pad, const QRectF &phone5, const QRectF &phone4)
    {
        return IOUtilitiesGlobals::getObjectByDeviceForPad(pad, phone5, phone4);
    }
    // The frame is picked whole, origin and size together, so each argument must be complete for
    // its device.
    static QRectF getFrameByDeviceForPad(const QRectF &pad, const QRectF &phone) { return getFrameByDeviceForPad(pad, phone, phone); }
};

// Value helpers of the hand-written layouts. None rounds unless its name says so.
inline QPointF CGPointFloor(QPointF p) { return {std::floor(p.x()), std::floor(p.y())}; }
inline QPointF CGPointFromSize(QSizeF s) { return {s.width(), s.height()}; }
inline QPointF CGPointMakeUniform(qreal v) { return {v, v}; }
inline QPointF CGPointMakeX(qreal x) { return {x, 0}; }
inline QPointF CGPointMakeY(qreal y) { return {0, y}; }
// Takes no account of an item's own width: an outer width of 320 gives x = 160, a centre and not
// an origin.
inline QPointF CGPointMidXOfSize(QSizeF outer, qreal y) { return {outer.width() / 2, y}; }
// The origin that centres inner horizontally in outer.
inline QPointF CGPointOriginCenteringXInSize(QSizeF outer, QSizeF inner, qreal y)
{
    // Outer 320 and inner 100 give x = 110, leaving 110 on each side; y is passed on as given.
    return {(outer.width() - inner.width()) / 2, y};
}
// Measured from the size's own corner, so 320 by 480 gives (160, 240); add the origin for a rect
// that starts elsewhere.
inline QPointF CGPointMidOfSize(QSizeF s) { return {s.width() / 2, s.height() / 2}; }
// A point given in fractions of a size, made absolute.
inline QPointF CGPointScaleBySize(QPointF p, QSizeF s) { return {p.x() * s.width(), p.y() * s.height()}; }
inline QPointF CGPointAddScalar(QPointF p, qreal v) { return {p.x() + v, p.y() + v}; }
inline QPointF CGPointAdd(QPointF p, QPointF q) { return {p.x() + q.x(), p.y() + q.y()}; }
inline QPointF CGPointSubtractScalar(QPointF p, qreal v) { return {p.x() - v, p.y() - v}; }
inline QPointF CGPointSubtract(QPointF p, QPointF q) { return {p.x() - q.x(), p.y() - q.y()}; }
inline QPointF CGPointMultiply(QPointF p, qreal v) { return {p.x() * v, p.y() * v}; }
// Multiplies axis by axis: (2, 3) and (4, 5) give (8, 15).
inline QPointF CGPointMultiplyByPoint(QPointF p, QPointF q) { return {p.x() * q.x(), p.y() * q.y()}; }
// Expects a v other than zero, as both axes are divided by it.
inline QPointF CGPointDivide(QPointF p, qreal v) { return {p.x() / v, p.y() / v}; }

// Each side is rounded up separately, 10.2 by 20 becoming 11 by 20, so the result still holds the
// original size.
inline QSizeF CGSizeCeil(QSizeF s) { return {std::ceil(s.width()), std::ceil(s.height())}; }
inline QSizeF CGSizeFromPoint(QPointF p) { return {p.x(), p.y()}; }
inline QSizeF CGSizeMakeUniform(qreal v) { return {v, v}; }
// Uses x as a width and y as a height: 100 by 50 less (120, 10) gives -20 by 40, so check the
// result where a size must be positive.
inline QSizeF CGSizeSubtractPoint(QSizeF s, QPointF p) { return {s.width() - p.x(), s.height() - p.y()}; }
// A size less a margin on both sides of each axis.
inline QSizeF CGSizeInset(QSizeF s, qreal dx, qreal dy) { return {s.width() - 2 * dx, s.height() - 2 * dy}; }
// The other side is 0 and not the -1 of a default QSizeF, so with w of 0 or more the size counts
// as valid though still empty.
inline QSizeF CGSizeMakeWidth(qreal w) { return {w, 0}; }
inline QSizeF CGSizeMakeHeight(qreal h) { return {0, h}; }
inline QSizeF CGSizeAddScalar(QSizeF s, qreal v) { return {s.width() + v, s.height() + v}; }
inline QSizeF CGSizeAdd(QSizeF s, QSizeF t) { return {s.width() + t.width(), s.height() + t.height()}; }
// Takes v off each side once, where CGSizeInset takes its margin twice: 100 by 50 less 10 gives 90
// by 40, an inset of 10 gives 80 by 30.
inline QSizeF CGSizeSubtractScalar(QSizeF s, qreal v) { return {s.width() - v, s.height() - v}; }
inline QSizeF CGSizeSubtract(QSizeF s, QSizeF t) { return {s.width() - t.width(), s.height() - t.height()}; }
inline QSizeF CGSizeMultiply(QSizeF s, qreal v) { return {s.width() * v, s.height() * v}; }
inline QSizeF CGSizeDivide(QSizeF s, qreal v) { return {s.width() / v, s.height() / v}; }

// v serves as both x and y, w as both width and height: (10, 50) gives a 50 by 50 square at (10,
// 10).
inline QRectF CGRectMakeUniform(qreal v, qreal w) { return {v, v, w, w}; }
inline QRectF CGRectMakeWithOriginAndSize(QPointF p, QSizeF s) { return {p, s}; }
inline QRectF CGRectMakeWithSize(QSizeF s) { return {QPointF(0, 0), s}; }
// The centring helpers halve both sizes before subtracting; an inner size larger than the outer
// gives negative origins, left unclamped.
inline QRectF CGRectCenterXInSize(QSizeF outer, QSizeF inner, qreal y)
{
    // Only x is worked out: outer 320 and inner 100 give 160 - 50 = 110.
    return {QPointF(outer.width() / 2 - inner.width() / 2, y), inner};
}
inline QRectF CGRectCenterYInSize(QSizeF outer, QSizeF inner, qreal x)
{
    // The same on the other axis: outer height 480 and inner height 80 give y = 200, with x as
    // passed.
    return {QPointF(x, outer.height() / 2 - inner.height() / 2), inner};
}
inline QRectF CGRectCenterInSize(QSizeF outer, QSizeF inner)
{
    // An inner 100 by 80 in an outer 320 by 480 lands at (110, 200); odd differences leave half
    // points in the origin.
    return {QPointF(outer.width() / 2 - inner.width() / 2, outer.height() / 2 - inner.height() / 2), inner};
}
