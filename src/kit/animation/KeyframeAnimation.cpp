/*
 * Finds the value at a moment by turning eased progress into a place in a list of keyframes. The
 * stored key times, or times derived from the count or distances of the values, pick a segment;
 * its timing function reshapes the position inside it, and a spline or LayerValues::interpolate
 * gives the result. A non-empty path bypasses all of this. Key times are worked out on each
 * lookup, so values, times and mode can be set in any order.
 */
#include "kit/animation/KeyframeAnimation.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Values as vectors of numbers so the cubic mode can run one spline per component.
std::optional<std::vector<double>> components(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Int: case QMetaType::Float: return std::vector<double>{v.toDouble()};
    case QMetaType::QPointF: return std::vector<double>{v.toPointF().x(), v.toPointF().y()};
    case QMetaType::QSizeF: return std::vector<double>{v.toSizeF().width(), v.toSizeF().height()};
    case QMetaType::QRectF: { const QRectF r = v.toRectF(); return std::vector<double>{r.x(), r.y(), r.width(), r.height()}; }
    case QMetaType::QTransform: {
        const auto d = DecomposedTransform::of(v.value<QTransform>());
        return std::vector<double>{d.translateX, d.translateY, d.scaleX, d.scaleY, d.shear, d.rotation};
    }
    // Other types, such as colours, get no spline; valueAtFraction hands them to interpolate.
    default: return std::nullopt;
    }
}

// The indices must keep the order components uses; like supplies the type, and plain numbers take
// the default.
QVariant fromComponents(const QVariant &like, const std::vector<double> &c)
{
    switch (like.typeId()) {
    case QMetaType::QPointF: return QPointF(c[0], c[1]);
    case QMetaType::QSizeF: return QSizeF(c[0], c[1]);
    case QMetaType::QRectF: return QRectF(c[0], c[1], c[2], c[3]);
    case QMetaType::QTransform: {
        DecomposedTransform d;
        d.translateX = c[0], d.translateY = c[1], d.scaleX = c[2], d.scaleY = c[3], d.shear = c[4], d.rotation = c[5];
        return d.compose();
    }
    default: return c[0];
    }
}

// Catmull-Rom through p1..p2 with neighbours p0 and p3.
double catmullRom(double p0, double p1, double p2, double p3, double t)
{
    // Gives p1 at t = 0 and p2 at t = 1. For 0, 0, 10, 20 at t = 0.5 it gives 4.375, a little
    // under the linear 5.
    return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}
} // namespace

void KeyframeAnimation::setValues(const QVariantList &values)
{
    values_.clear();
    // Conversion happens once, against the current key path; a later setKeyPath leaves the stored
    // values as they are.
    for (const QVariant &v : values)
        values_.append(normalised(v));
}

QList<double> KeyframeAnimation::effectiveKeyTimes() const
{
    const qsizetype n = values_.size();
    const bool paced = mode_ == CalculationMode::Paced || mode_ == CalculationMode::CubicPaced;
    if (paced && n > 1) {
        // Running totals are divided by the whole: steps of 1 and 3 give 0, 1, 4 and then 0, 0.25,
        // 1. Equal values total 0 and get zero times instead of a division by zero.
        QList<double> times{0};
        double total = 0;
        for (qsizetype i = 1; i < n; ++i)
            times.append(total += LayerValues::distance(values_[i - 1], values_[i]));
        for (double &t : times)
            t = total > 0 ? t / total : 0;
        return times;
    }
    // A list of the wrong length is passed over in favour of even spacing.
    if (keyTimes_.size() == n)
        return keyTimes_;
    QList<double> times;
    // Discrete values each hold for an equal share; continuous ones sit on the share boundaries.
    const double divisions = mode_ == CalculationMode::Discrete ? double(n) : double(std::max<qsizetype>(n - 1, 1));
    // Four discrete values start at 0, 0.25, 0.5 and 0.75; four continuous ones sit at 0, 1/3, 2/3
    // and 1.
    for (qsizetype i = 0; i < n; ++i)
        times.append(i / divisions);
    return times;
}

QVariant KeyframeAnimation::valueAtFraction(double f) const
{
    // pointAtPercent takes 0..1, so an overshooting progress stops at the path's ends.
    if (path_ && !path_->isEmpty())
        return path_->pointAtPercent(std::clamp(f, 0.0, 1.0));
    const qsizetype n = values_.size();
    if (n == 0)
        return {};
    if (n == 1)
        return values_[0];
    const QList<double> times = effectiveKeyTimes();
    if (mode_ == CalculationMode::Discrete) {
        qsizetype i = 0;
        while (i + 1 < n && f >= times[i + 1])
            ++i;
        return values_[i];
    }
    // Outside the key times the end values hold, which also absorbs an overshoot.
    if (f <= times.first())
        return values_.first();
    if (f >= times.last())
        return values_.last();
    // The search stops at n - 2 at the latest, so i + 1 stays a valid index.
    qsizetype i = 0;
    while (i + 2 < n && f >= times[i + 1])
        ++i;
    const double span = times[i + 1] - times[i];
    double local = span > 0 ? (f - times[i]) / span : 1;
    if (i < timingFunctions_.size())
        local = timingFunctions_[i].valueAt(local);
    const bool cubic = mode_ == CalculationMode::Cubic || mode_ == CalculationMode::CubicPaced;
    if (cubic) {
        // The end segments have no outer neighbour, so the end value is used twice.
        const auto c0 = components(values_[std::max<qsizetype>(i - 1, 0)]);
        const auto c1 = components(values_[i]);
        const auto c2 = components(values_[i + 1]);
        const auto c3 = components(values_[std::min(i + 2, n - 1)]);
        if (c0 && c1 && c2 && c3 && c0->size() == c1->size() && c1->size() == c2->size() && c2->size() == c3->size()) {
            std::vector<double> out(c1->size());
            for (size_t k = 0; k < out.size(); ++k)
                out[k] = catmullRom((*c0)[k], (*c1)[k], (*c2)[k], (*c3)[k], local);
            return fromComponents(values_[i], out);
        }
    }
    return LayerValues::interpolate(values_[i], values_[i + 1], local);
}

void KeyframeAnimation::apply(LayerState &state, const LayerState &, double time) const
{
    write(state, valueAtFraction(easedProgress(time)));
}

} // namespace kit
