#pragma once

#include "kit/layers/LayerState.h"

#include <QString>
#include <optional>

namespace kit {

// A layer property an animation drives, by name: a whole value ("position", "transform") or one
// component of it ("position.x", "transform.scale", "transform.rotation.z"). Components of a
// transform replace that part of the model's decomposed transform (translation, scale, rotation)
// and keep the rest.
struct KeyPath
{
    enum class Part { Whole, X, Y, Width, Height, Scale, ScaleX, ScaleY, Rotation, TranslationX, TranslationY };
    LayerKey key = LayerKey::Opacity;
    Part part = Part::Whole;
    QString name;

    // Empty for names no layer property has.
    static std::optional<KeyPath> parse(const QString &name);
    bool isNumberPart() const { return part != Part::Whole; }

    QVariant read(const LayerState &state) const;
    void write(LayerState &state, const QVariant &value) const;
    // The value converted to this path's type (numbers given as ints, paths as optional paths...).
    QVariant normalised(const QVariant &value) const;
};

// Interpolation and addition of the values layer properties hold.
namespace LayerValues {
// The value at `t` (0..1, may overshoot for springs) between a and b. Paths with the same element
// structure morph element by element; other paths, images of different kinds, booleans and lists
// of different lengths jump from a to b at the midpoint.
QVariant interpolate(const QVariant &a, const QVariant &b, double t);
// base + delta for additive animations (transforms concatenate).
QVariant add(const QVariant &base, const QVariant &delta);
// Keyframe paced and cubic modes measure the distance between values.
double distance(const QVariant &a, const QVariant &b);
} // namespace LayerValues

// A transform split into translation, scale, shear and rotation, so transforms interpolate as
// motions rather than as matrix entries.
struct DecomposedTransform
{
    double translateX = 0, translateY = 0, scaleX = 1, scaleY = 1, shear = 0, rotation = 0;
    static DecomposedTransform of(const QTransform &transform);
    QTransform compose() const;
};

} // namespace kit
