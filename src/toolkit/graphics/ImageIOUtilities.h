#pragma once

#include "kit/images/Image.h"

#include <QRectF>
#include <QSizeF>

// Faded, scaled and cropped copies of pictures. A result the platform calls nil is a null kit::Image.
namespace IOUtilities {

// The same size at the screen's scale, drawn with `alpha` (0-1) over a transparent background.
kit::Image getImageWithAlpha(const kit::Image &image, double alpha);
// Unless a side already equals `minimumSize`, a copy at scale 1 scaled (aspect kept) so that the
// smaller side becomes `minimumSize`; a side of 0 or less counts as a factor of 0. A plain copy
// when a side already fits or the scaled copy would be empty. Pixel sizes round up.
kit::Image getImageScaledToMinimumSize(const kit::Image &image, double minimumSize);
// Exactly `size` at the screen's scale, aspect fill: scaled by the larger ratio and centred, the
// overflow cut equally on both sides. Null for a null picture or an empty size.
kit::Image getImageScaledToSize(const kit::Image &image, QSizeF size);
// The pixels inside `frame` times kCroppedFramePixelsPerPoint (origin and size), at scale 1: the
// blurred screen backgrounds are kept at four pixels per point whatever their scale says. The rect
// is widened to whole pixels and cut to the bitmap; null when nothing of it is inside.
kit::Image getImageCroppedToFrame(const kit::Image &image, const QRectF &frame);
inline constexpr double kCroppedFramePixelsPerPoint = 4;

} // namespace IOUtilities
