#pragma once

#include "kit/images/Image.h"

#include <QColor>
#include <functional>
#include <optional>

// Blurred backgrounds and round copies of pictures. A result the platform calls nil is a null
// kit::Image.
namespace KVXUtilities {

// The frosted-glass blur: three box passes (box size from `radius` in points at the screen's
// scale), a saturation change by `saturationDeltaFactor` (1: none), the effect drawn over the
// picture clipped to `maskImage`'s alpha when given, then `tintColor` (invalid: none) over all.
// Null for a picture less than 1 point wide or high, or without pixels, and for a mask without
// pixels; each is logged.
kit::Image blurredImageWithRadius(const kit::Image &image, double radius, const QColor &tintColor,
                                  double saturationDeltaFactor, const std::optional<kit::Image> &maskImage = std::nullopt);
// `iterations` box passes of `radius` points at the picture's own scale, then a light wash of
// `tintColor` (an invalid or transparent colour adds none). Keeps the picture's scale.
// Passes stop early once one changes nothing, and at most kMaximumBlurIterations run.
kit::Image blurredImageWithRadius(const kit::Image &image, double radius, unsigned iterations, const QColor &tintColor);
// The frosted copy of a screen's background kept as a JPEG (quality 0.75) at `path`: read from
// there when the file holds a picture, else blurred from `sharp` (radius 60, black at alpha 0.5
// over it) and written, all or nothing. A damaged file is made again and written over. Null when
// `sharp` cannot be blurred.
kit::Image blurredImageCachedAt(const QString &path, const kit::Image &sharp);
// The same with the blur's radius, wash and saturation factor of the screen; the sharp picture is
// asked for only when the file cannot serve, and a stored picture is read at `storedScale`.
kit::Image blurredImageCachedAt(const QString &path, double storedScale, const std::function<kit::Image()> &sharp, double radius,
                                const QColor &tintColor, double saturationDeltaFactor);
// The same pixels read at the scale at which the picture just fills `size` (points, as an aspect
// fill does): a picture larger than the place it fills is then worked on at the size it is seen.
// Unchanged when it is no larger.
kit::Image imageFillingSize(const kit::Image &image, const QSizeF &size);
// A copy clipped to a rounded rect whose corner radius is half the width (a circle for a square,
// a capsule otherwise), at the screen's scale, transparent outside. Null for a null picture.
kit::Image getRoundedImage(const kit::Image &image);

// The box sizes in pixels the two blurs use (always odd, at least 1).
int effectsBlurBoxSize(double radius, double screenScale);
int repeatedBlurBoxSize(double radius, double imageScale);
// A count beyond this would keep the app busy for hours (a negative count wrapped to unsigned);
// long before it the picture no longer changes visibly.
inline constexpr unsigned kMaximumBlurIterations = 256;

} // namespace KVXUtilities
