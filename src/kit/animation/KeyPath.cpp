/*
 * Turns a property name into a key and a part, reads and writes that part of a layer state, and
 * does the arithmetic on the values found there. Whole values pass straight through the state,
 * while a transform part is split out of the matrix, changed and composed back. Interpolation,
 * addition and distance work on QVariants and choose their branch by the type of the second
 * argument, so both values are best normalised first. Transforms are blended in their decomposed
 * form, which keeps a turning layer from shrinking halfway.
 */
#include "kit/animation/KeyPath.h"

#include <QPainter>
#include <cmath>

namespace kit {

std::optional<KeyPath> KeyPath::parse(const QString &name)
{
    struct Sub { const char *name; LayerKey key; Part part; };
    static const Sub subs[] = {
        {"position.x", LayerKey::Position, Part::X}, {"position.y", LayerKey::Position, Part::Y},
        {"bounds.size.width", LayerKey::Bounds, Part::Width}, {"bounds.size.height", LayerKey::Bounds, Part::Height},
        {"transform.scale", LayerKey::Transform, Part::Scale}, {"transform.scale.xy", LayerKey::Transform, Part::Scale},
        {"transform.scale.x", LayerKey::Transform, Part::ScaleX},
        {"transform.scale.y", LayerKey::Transform, Part::ScaleY}, {"transform.rotation", LayerKey::Transform, Part::Rotation},
        {"transform.rotation.z", LayerKey::Transform, Part::Rotation},
        {"transform.translation.x", LayerKey::Transform, Part::TranslationX},
        {"transform.translation.y", LayerKey::Transform, Part::TranslationY},
    };
    // Component names are matched exactly and tried first; LayerState then looks up whole-property
    // names.
    for (const Sub &sub : subs)
        if (name == QLatin1String(sub.name))
            return KeyPath{sub.key, sub.part, name};
    if (auto key = LayerState::keyNamed(name))
        return KeyPath{*key, Part::Whole, name};
    return std::nullopt;
}

QVariant KeyPath::read(const LayerState &state) const
{
    // Parts of position and bounds are plain fields, so only transform parts pay for the
    // decomposition below.
    switch (part) {
    case Part::Whole: return state.value(key);
    case Part::X: return state.position.x();
    case Part::Y: return state.position.y();
    case Part::Width: return state.bounds.width();
    case Part::Height: return state.bounds.height();
    default: break;
    }
    const DecomposedTransform d = DecomposedTransform::of(state.transform);
    switch (part) {
    // One number can't stand for two unequal scales, so the combined scale reports the horizontal
    // one: scales of 2 and 3 read as 2, though write sets both.
    case Part::Scale: case Part::ScaleX: return d.scaleX;
    case Part::ScaleY: return d.scaleY;
    case Part::Rotation: return d.rotation;
    case Part::TranslationX: return d.translateX;
    case Part::TranslationY: return d.translateY;
    default: return {};
    }
}

void KeyPath::write(LayerState &state, const QVariant &value) const
{
    // Only the part cases use this number; a whole value is passed on unconverted.
    const double v = value.toDouble();
    switch (part) {
    case Part::Whole: state.setValue(key, value); return;
    case Part::X: state.position.setX(v); return;
    case Part::Y: state.position.setY(v); return;
    case Part::Width: state.bounds.setWidth(v); return;
    case Part::Height: state.bounds.setHeight(v); return;
    default: break;
    }
    // Decomposing first lets one part change while the others are carried over into the new
    // matrix.
    DecomposedTransform d = DecomposedTransform::of(state.transform);
    switch (part) {
    case Part::Scale: d.scaleX = d.scaleY = v; break;
    case Part::ScaleX: d.scaleX = v; break;
    case Part::ScaleY: d.scaleY = v; break;
    case Part::Rotation: d.rotation = v; break;
    case Part::TranslationX: d.translateX = v; break;
    case Part::TranslationY: d.translateY = v; break;
    default: break;
    }
    state.transform = d.compose();
}

QVariant KeyPath::normalised(const QVariant &value) const
{
    // An invalid value means "not set", and BasicAnimation tests for that, so it must not turn
    // into a 0.
    if (!value.isValid())
        return value;
    if (part != Part::Whole)
        return value.toDouble();
    // Let the state's own setter convert, then read back the stored type.
    LayerState probe;
    probe.setValue(key, value);
    return probe.value(key);
}

// Splits the matrix so that compose can rebuild it: the first row gives scaleX and rotation, the
// second gives shear and scaleY. For rows (0, 2) and (-3, 0), scaleX is 2, the rotation a quarter
// turn, k is 0 and scaleY 3. The perspective entries aren't read, so only affine transforms can
// come back whole.
DecomposedTransform DecomposedTransform::of(const QTransform &m)
{
    DecomposedTransform d;
    d.translateX = m.dx();
    d.translateY = m.dy();
    const double a = m.m11(), b = m.m12(), c = m.m21(), e = m.m22();
    d.scaleX = std::hypot(a, b);
    // A zero first row has no direction to measure and would mean dividing by zero below, so
    // rotation and shear keep their 0.
    if (d.scaleX == 0) {
        d.scaleY = std::hypot(c, e);
        return d;
    }
    // (ux, uy) is the unit vector of the first row, and k the length of the second row along it;
    // what remains is at right angles and gives scaleY.
    const double ux = a / d.scaleX, uy = b / d.scaleX;
    const double k = ux * c + uy * e;
    d.scaleY = std::hypot(c - k * ux, e - k * uy);
    // A negative determinant means the transform mirrors. hypot can't show that, so scaleY carries
    // the sign and scaleX stays positive.
    if (a * e - b * c < 0)
        d.scaleY = -d.scaleY;
    // compose multiplies shear by scaleY, so k is stored divided by it.
    d.shear = d.scaleY != 0 ? k / d.scaleY : 0;
    // atan2 answers within -pi to pi, so whole turns aren't kept: a matrix turned by 3 pi / 2
    // reads as -pi / 2.
    d.rotation = std::atan2(b, a);
    return d;
}

QTransform DecomposedTransform::compose() const
{
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    // The second row is scaleY times the perpendicular (-sn, cs) plus shear * scaleY along (cs,
    // sn), which reverses the split made in of.
    return QTransform(scaleX * cs, scaleX * sn,
                      scaleY * -sn + shear * scaleY * cs, scaleY * cs + shear * scaleY * sn,
                      translateX, translateY);
}

namespace LayerValues {

namespace {
// t may lie outside 0..1; BasicAnimation passes -1 to step backwards.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

QColor lerpColour(QColor a, QColor b, double t)
{
    // A missing colour is the other one made transparent, so fades from "no colour" look right.
    if (!a.isValid() && !b.isValid())
        return b;
    if (!a.isValid()) { a = b; a.setAlphaF(0); }
    if (!b.isValid()) { b = a; b.setAlphaF(0); }
    // An overshooting t can push a channel out of range: 0.8 to 1.0 at t = 1.2 gives 1.04, held at
    // 1.
    const auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(lerp(a.redF(), b.redF(), t))), float(clamp(lerp(a.greenF(), b.greenF(), t))),
                            float(clamp(lerp(a.blueF(), b.blueF(), t))), float(clamp(lerp(a.alphaF(), b.alphaF(), t))));
}

std::optional<QPainterPath> morph(const QPainterPath &a, const QPainterPath &b, double t)
{
    if (a.elementCount() != b.elementCount())
        return std::nullopt;
    // Starting from b supplies the element types and count, so only the coordinates need moving.
    QPainterPath out = b;
    for (int i = 0; i < a.elementCount(); ++i) {
        const auto ea = a.elementAt(i), eb = b.elementAt(i);
        if (ea.type != eb.type)
            return std::nullopt;
        out.setElementPositionAt(i, lerp(ea.x, eb.x, t), lerp(ea.y, eb.y, t));
    }
    return out;
}

QImage crossFade(const QImage &a, const QImage &b, double t)
{
    // A missing image can't be blended, so the pair switches at the midpoint.
    if (a.isNull() || b.isNull())
        return t < 0.5 ? a : b;
    // The result has b's size, and a is stretched to fit it.
    QImage out(b.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(std::clamp(1 - t, 0.0, 1.0));
    painter.drawImage(out.rect(), a);
    // Plus sums the two weighted images, so opaque ones stay opaque: at t = 0.5 the alphas add to
    // 0.5 + 0.5 = 1, where the default source-over would give 0.75.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setOpacity(std::clamp(t, 0.0, 1.0));
    painter.drawImage(out.rect(), b);
    return out;
}

template <typename T>
QList<T> lerpList(const QList<T> &a, const QList<T> &b, double t, T (*f)(T, T, double))
{
    if (a.size() != b.size())
        return t < 0.5 ? a : b;
    QList<T> out;
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        out.append(f(a[i], b[i], t));
    return out;
}

// Bool isn't counted as a number, so interpolate switches it at the midpoint instead of blending
// it.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
} // namespace

QVariant interpolate(const QVariant &a, const QVariant &b, double t)
{
    // One missing end gives the other unchanged for every t, which is what an animation with no
    // known start falls back to.
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    // Integers come out as doubles too: int 0 to int 1 at t = 0.25 gives 0.25, not 0.
    if (isNumber(b))
        return lerp(a.toDouble(), b.toDouble(), t);
    switch (b.typeId()) {
    case QMetaType::QPointF: {
        const QPointF p = a.toPointF(), q = b.toPointF();
        return QPointF(lerp(p.x(), q.x(), t), lerp(p.y(), q.y(), t));
    }
    case QMetaType::QSizeF: {
        const QSizeF p = a.toSizeF(), q = b.toSizeF();
        return QSizeF(lerp(p.width(), q.width(), t), lerp(p.height(), q.height(), t));
    }
    case QMetaType::QRectF: {
        const QRectF p = a.toRectF(), q = b.toRectF();
        return QRectF(lerp(p.x(), q.x(), t), lerp(p.y(), q.y(), t), lerp(p.width(), q.width(), t), lerp(p.height(), q.height(), t));
    }
    case QMetaType::QColor: return lerpColour(a.value<QColor>(), b.value<QColor>(), t);
    case QMetaType::QTransform: {
        // Blending the parts keeps sizes: halfway from no turn to a quarter turn the scale stays
        // 1, where averaging the matrix entries would shrink it to about 0.71.
        const auto p = DecomposedTransform::of(a.value<QTransform>()), q = DecomposedTransform::of(b.value<QTransform>());
        DecomposedTransform d;
        d.translateX = lerp(p.translateX, q.translateX, t);
        d.translateY = lerp(p.translateY, q.translateY, t);
        d.scaleX = lerp(p.scaleX, q.scaleX, t);
        d.scaleY = lerp(p.scaleY, q.scaleY, t);
        d.shear = lerp(p.shear, q.shear, t);
        d.rotation = lerp(p.rotation, q.rotation, t);
        return d.compose();
    }
    case QMetaType::QImage: return crossFade(a.value<QImage>(), b.value<QImage>(), t);
    case QMetaType::Bool: return t < 0.5 ? a : b;
    default: break;
    }
    // The types from here on have no QMetaType constant to use as a switch case, so their ids are
    // compared one by one.
    if (b.typeId() == qMetaTypeId<QPainterPath>()) {
        const QPainterPath p = a.value<QPainterPath>(), q = b.value<QPainterPath>();
        if (auto m = morph(p, q, t))
            return QVariant::fromValue(*m);
        return t < 0.5 ? a : b;
    }
    if (b.typeId() == qMetaTypeId<std::optional<QPainterPath>>()) {
        const auto p = a.value<std::optional<QPainterPath>>(), q = b.value<std::optional<QPainterPath>>();
        // A path missing on either side, or a failed morph, falls through to the midpoint switch.
        if (p && q)
            if (auto m = morph(*p, *q, t))
                return QVariant::fromValue(std::optional<QPainterPath>(*m));
        return t < 0.5 ? a : b;
    }
    if (b.typeId() == qMetaTypeId<QList<QColor>>())
        return QVariant::fromValue(lerpList<QColor>(a.value<QList<QColor>>(), b.value<QList<QColor>>(), t, lerpColour));
    if (b.typeId() == qMetaTypeId<QList<double>>())
        return QVariant::fromValue(lerpList<double>(a.value<QList<double>>(), b.value<QList<double>>(), t, lerp));
    return t < 0.5 ? a : b;
}

QVariant add(const QVariant &base, const QVariant &delta)
{
    if (!delta.isValid())
        return base;
    if (isNumber(delta))
        return base.toDouble() + delta.toDouble();
    switch (delta.typeId()) {
    case QMetaType::QPointF: return base.toPointF() + delta.toPointF();
    case QMetaType::QSizeF: return base.toSizeF() + delta.toSizeF();
    case QMetaType::QRectF: {
        const QRectF p = base.toRectF(), q = delta.toRectF();
        return QRectF(p.x() + q.x(), p.y() + q.y(), p.width() + q.width(), p.height() + q.height());
    }
    // QTransform applies the left factor first, so delta acts inside base: a delta moving by 10
    // under a base scale of 2 moves by 20.
    case QMetaType::QTransform: return delta.value<QTransform>() * base.value<QTransform>();
    case QMetaType::QColor: {
        const QColor p = base.value<QColor>(), q = delta.value<QColor>();
        const auto c = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
        return QColor::fromRgbF(c(p.redF() + q.redF()), c(p.greenF() + q.greenF()), c(p.blueF() + q.blueF()), c(p.alphaF() + q.alphaF()));
    }
    // Images, paths, lists and booleans have no sum here, so delta replaces base.
    default: return delta;
    }
}

// effectiveKeyTimes divides these by their total, so only the ratios between distances matter.
// Points (0, 0) and (3, 4) lie 5 apart.
double distance(const QVariant &a, const QVariant &b)
{
    if (isNumber(b))
        return std::abs(b.toDouble() - a.toDouble());
    switch (b.typeId()) {
    case QMetaType::QPointF: { const QPointF d = b.toPointF() - a.toPointF(); return std::hypot(d.x(), d.y()); }
    case QMetaType::QSizeF: { const QSizeF d = b.toSizeF() - a.toSizeF(); return std::hypot(d.width(), d.height()); }
    case QMetaType::QRectF: {
        // Treats a rectangle as one point of four numbers: moving by 3 and widening by 4 is a
        // distance of 5.
        const QRectF p = a.toRectF(), q = b.toRectF();
        return std::hypot(std::hypot(q.x() - p.x(), q.y() - p.y()), std::hypot(q.width() - p.width(), q.height() - p.height()));
    }
    case QMetaType::QTransform: {
        const auto p = DecomposedTransform::of(a.value<QTransform>()), q = DecomposedTransform::of(b.value<QTransform>());
        // Lengths, radians and scale factors are summed as plain numbers, so a move of 10 far
        // outweighs scaleX going from 1 to 2, which counts 1. Shear isn't counted.
        return std::hypot(q.translateX - p.translateX, q.translateY - p.translateY) + std::abs(q.rotation - p.rotation)
            + std::abs(q.scaleX - p.scaleX) + std::abs(q.scaleY - p.scaleY);
    }
    case QMetaType::QColor: {
        const QColor p = a.value<QColor>(), q = b.value<QColor>();
        return std::abs(q.redF() - p.redF()) + std::abs(q.greenF() - p.greenF()) + std::abs(q.blueF() - p.blueF()) + std::abs(q.alphaF() - p.alphaF());
    }
    // Values without a measure count as equally far apart, which spaces paced keyframes evenly.
    default: return 1;
    }
}

} // namespace LayerValues

} // namespace kit
