#pragma once

#include "kit/animation/PropertyAnimation.h"

#include <QList>
#include <QPainterPath>
#include <QVariantList>

namespace kit {

// How a keyframe animation moves between its values.
enum class CalculationMode { Linear, Discrete, Paced, Cubic, CubicPaced };

// Animates a property through a list of values at chosen fractions of its duration (key times),
// with an optional timing function per segment; or, for points, along a path.
class KeyframeAnimation : public PropertyAnimation
{
public:
    static std::shared_ptr<KeyframeAnimation> make(const QString &keyPath) { return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(keyPath)); }
    std::shared_ptr<Animation> copy() const override { return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(*this)); }

    QVariantList values() const { return values_; }
    void setValues(const QVariantList &values);
    // One fraction (0..1, rising) per value; without them the values are spaced evenly (for paced
    // modes the key times are ignored and spacing follows the distance between values).
    QList<double> keyTimes() const { return keyTimes_; }
    void setKeyTimes(const QList<double> &times) { keyTimes_ = times; }
    // One per segment (values - 1); a missing one is linear.
    QList<TimingFunction> timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(const QList<TimingFunction> &functions) { timingFunctions_ = functions; }
    CalculationMode calculationMode() const { return mode_; }
    void setCalculationMode(CalculationMode mode) { mode_ = mode; }
    // For point properties: moves along the path at an even speed; the values are then ignored.
    std::optional<QPainterPath> path() const { return path_; }
    void setPath(const std::optional<QPainterPath> &path) { path_ = path; }

    void apply(LayerState &state, const LayerState &model, double time) const override;
    // The value at overall fraction `fraction` (after the animation's own timing function).
    QVariant valueAtFraction(double fraction) const;

private:
    KeyframeAnimation(const QString &keyPath) : PropertyAnimation(keyPath) {}
    KeyframeAnimation(const KeyframeAnimation &) = default;
    QList<double> effectiveKeyTimes() const;

    QVariantList values_;
    QList<double> keyTimes_;
    QList<TimingFunction> timingFunctions_;
    CalculationMode mode_ = CalculationMode::Linear;
    std::optional<QPainterPath> path_;
};

} // namespace kit
