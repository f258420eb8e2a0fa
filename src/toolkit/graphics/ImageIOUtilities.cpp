/*
 * Makes changed copies of images: faded, scaled or cropped; the source is never altered. The
 * fading and scaling helpers draw the source bitmap into a new transparent one, while cropping
 * copies pixels directly. Sizes are in points, and the scale passed with each result decides how
 * many pixels make one point: fading and scaling to a size use the device's scale, the other two
 * use 1.
 */
#include "toolkit/graphics/ImageIOUtilities.h"

#include "kit/foundation/Device.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace IOUtilities {

namespace {
QSize pixelsFor(QSizeF points, double scale)
{
    // Rounds up so that the bitmap covers the whole size: 10.5 points at scale 1 need 11 pixels.
    return {int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))};
}

bool drawable(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// The fill is needed because a new QImage holds undefined pixels, which would show wherever
// nothing is drawn.
QImage blank(QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

kit::Image getImageWithAlpha(const kit::Image &image, double alpha)
{
    if (image.isNull())
        return {};
    const double scale = kit::Device::scale();
    QImage output = blank(pixelsFor(image.size(), scale));
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiply over a transparent background leaves the source as it is, faded by the opacity.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setOpacity(std::clamp(alpha, 0.0, 1.0));
    // The target is the full pixel size, so the source is stretched to the device's scale: 10 by
    // 10 points at scale 2 fill 20 by 20 pixels.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(output.size())), image.pixels());
    // Drawing has to be finished before the bitmap is handed on.
    painter.end();
    return kit::Image(output, scale);
}

kit::Image getImageScaledToMinimumSize(const kit::Image &image, double minimumSize)
{
    const QSizeF size = image.size();
    // One side that already matches is enough to return the image as it is, even if the other is
    // shorter: 100 by 50 stays so for a minimum of 100.
    if (image.isNull() || size.width() == minimumSize || size.height() == minimumSize)
        return image;
    const double byWidth = size.width() > 0 ? minimumSize / size.width() : 0;
    const double byHeight = size.height() > 0 ? minimumSize / size.height() : 0;
    // The larger factor brings the shorter side to the minimum: 200 by 100 with a minimum of 50
    // gives factors 0.25 and 0.5, so the result is 100 by 50.
    const double factor = std::max(byWidth, byHeight);
    const QSizeF scaled = size * factor;
    // Falls back to the source image, where getImageScaledToSize gives a null one.
    if (!drawable(scaled))
        return image;
    QImage output = blank(pixelsFor(scaled, 1));
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), scaled), image.pixels());
    painter.end();
    return kit::Image(output, 1);
}

kit::Image getImageScaledToSize(const kit::Image &image, QSizeF size)
{
    const QSizeF own = image.size();
    if (image.isNull() || !drawable(own) || !drawable(size))
        return {};
    // The larger ratio fills the whole size and keeps the proportions; what sticks out is cut off.
    const double factor = std::max(size.width() / own.width(), size.height() / own.height());
    const QSizeF drawn = own * factor;
    // The overflow is shared between both edges: 200 by 100 into 100 by 100 keeps factor 1 and
    // starts at x = -50.
    const QPointF origin((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2);
    const double scale = kit::Device::scale();
    QImage output = blank(pixelsFor(size, scale));
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Lets the rect below stay in points while the bitmap is in pixels.
    painter.scale(scale, scale);
    painter.drawImage(QRectF(origin, drawn), image.pixels());
    painter.end();
    return kit::Image(output, scale);
}

kit::Image getImageCroppedToFrame(const kit::Image &image, const QRectF &frame)
{
    if (image.isNull())
        return {};
    const double k = kCroppedFramePixelsPerPoint;
    const QRectF scaled(frame.x() * k, frame.y() * k, frame.width() * k, frame.height() * k);
    // Checked after the multiplication, which can itself overflow to infinity.
    if (!std::isfinite(scaled.left()) || !std::isfinite(scaled.top()) || !std::isfinite(scaled.right())
        || !std::isfinite(scaled.bottom()))
        return {};
    // Flips a negative width or height, so the rounding below sees left before right and top
    // before bottom.
    const QRectF normal = scaled.normalized();
    // Whole pixels covering the rect, then only what lies on the bitmap.
    const double left = std::floor(normal.left()), top = std::floor(normal.top());
    const double right = std::ceil(normal.right()), bottom = std::ceil(normal.bottom());
    // Edges at 2.4 and 7.1 widen to 2 and 8; without the intersection, copy would add transparent
    // pixels beyond the bitmap.
    const QRectF onBitmap = QRectF(left, top, right - left, bottom - top).intersected(QRectF(image.pixels().rect()));
    if (onBitmap.isEmpty())
        return {};
    // At scale 1 the result measures as many points as it has pixels, so its size can differ from
    // the frame's.
    return kit::Image(image.pixels().copy(onBitmap.toRect()), 1);
}

} // namespace IOUtilities
