#include "toolkit/graphics/ImageKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/StoredFile.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace KVXUtilities {

namespace {

// Larger boxes than this (an absurd or infinite radius) blur no differently on any real picture,
// and keep the size an int.
constexpr double kLargestBox = (1 << 24) - 1;

int oddBox(double box)
{
    const int size = std::isnan(box) ? 0 : int(std::clamp(box, 0.0, kLargestBox));
    return size % 2 == 0 ? size + 1 : size;
}

QString describe(const kit::Image &image)
{
    return QStringLiteral("<Image: %1 x %2 @%3x>").arg(image.size().width()).arg(image.size().height()).arg(image.scale());
}

// One box pass over rows or columns of premultiplied 32-bit pixels, edges extended: each output is
// the rounded mean of the `box` inputs centred on it, the ones beyond the edge counting as the edge.
void boxPass(const QImage &from, QImage &to, int box, bool horizontal)
{
    const int width = from.width();
    const int height = from.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int half = box / 2;
    std::vector<uint32_t> in(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i)
            in[size_t(i)] = horizontal ? reinterpret_cast<const uint32_t *>(from.constScanLine(line))[i]
                                       : reinterpret_cast<const uint32_t *>(from.constScanLine(i))[line];
        const auto at = [&](int64_t i) { return in[size_t(std::clamp<int64_t>(i, 0, length - 1))]; };
        int64_t sums[4] = {0, 0, 0, 0};
        // The first window: the part past the left edge is that many copies of the first pixel.
        const int64_t outside = half;
        const int64_t inside = std::min<int64_t>(length, int64_t(half) + 1);
        const int64_t beyondRight = int64_t(half) + 1 - inside;
        for (int c = 0; c < 4; ++c) {
            const auto channel = [c](uint32_t p) { return int64_t((p >> (8 * c)) & 0xff); };
            int64_t sum = outside * channel(in.front()) + beyondRight * channel(in.back());
            for (int64_t i = 0; i < inside; ++i)
                sum += channel(in[size_t(i)]);
            sums[c] = sum;
        }
        for (int i = 0; i < length; ++i) {
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= uint32_t((sums[c] + box / 2) / box) << (8 * c);
            if (horizontal)
                reinterpret_cast<uint32_t *>(to.scanLine(line))[i] = out;
            else
                reinterpret_cast<uint32_t *>(to.scanLine(i))[line] = out;
            const uint32_t entering = at(int64_t(i) + half + 1);
            const uint32_t leaving = at(int64_t(i) - half);
            for (int c = 0; c < 4; ++c)
                sums[c] += int64_t((entering >> (8 * c)) & 0xff) - int64_t((leaving >> (8 * c)) & 0xff);
        }
    }
}

// Box sizes (in pixels) above which a blur runs on a shrunk copy, and the box it then keeps.
constexpr int kFullSizeBlurBoxLimit = 32;
constexpr int kShrunkBlurBox = 16;

// The picture averaged down to `size` (smooth steps of at most a half, so every pixel counts).
QImage shrunkCopy(const QImage &pixels, const QSize &size)
{
    QImage result = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    while (result.width() / 2 >= size.width() && result.height() / 2 >= size.height())
        result = result.scaled(result.width() / 2, result.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A box convolution in both directions; `scratch` has the same size and format.
void boxBlur(QImage &pixels, QImage &scratch, int box)
{
    boxPass(pixels, scratch, box, true);
    boxPass(scratch, pixels, box, false);
}

QImage premultiplied(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

void saturate(const QImage &from, QImage &to, double s)
{
    const double matrix[3][3] = {
        {0.2126 + 0.7873 * s, 0.7152 - 0.7152 * s, 0.0722 - 0.0722 * s},
        {0.2126 - 0.2126 * s, 0.7152 + 0.2848 * s, 0.0722 - 0.0722 * s},
        {0.2126 - 0.2126 * s, 0.7152 - 0.7152 * s, 0.0722 + 0.9278 * s},
    };
    int16_t fixed[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fixed[r][c] = int16_t(std::clamp(std::lround(matrix[r][c] * 256), -32768L, 32767L));
    for (int y = 0; y < from.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(from.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(to.scanLine(y));
        for (int x = 0; x < from.width(); ++x) {
            const int rgb[3] = {qRed(in[x]), qGreen(in[x]), qBlue(in[x])};
            const int a = qAlpha(in[x]);
            int result[3];
            for (int r = 0; r < 3; ++r) {
                const int sum = fixed[r][0] * rgb[0] + fixed[r][1] * rgb[1] + fixed[r][2] * rgb[2];
                // Premultiplied pixels cannot be brighter than their alpha.
                result[r] = std::clamp(sum / 256, 0, a);
            }
            out[x] = qRgba(result[0], result[1], result[2], a);
        }
    }
}

} // namespace

int effectsBlurBoxSize(double radius, double screenScale)
{
    const double r = radius * screenScale;
    return oddBox(std::floor(r * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
}

int repeatedBlurBoxSize(double radius, double imageScale)
{
    const double box = radius * imageScale;
    return oddBox(std::isfinite(box) ? std::trunc(box) : box);
}

kit::Image blurredImageWithRadius(const kit::Image &image, double radius, const QColor &tintColor,
                                  double saturationDeltaFactor, const std::optional<kit::Image> &maskImage)
{
    const QSizeF size = image.size();
    if (!(size.width() >= 1 && size.height() >= 1)) {
        qInfo().noquote() << QString::asprintf("*** error: invalid size: (%.2f x %.2f). Both dimensions must be >= 1: ",
                                               size.width(), size.height())
                                 + describe(image);
        return {};
    }
    if (image.isNull()) {
        qInfo().noquote() << QStringLiteral("*** error: image must be backed by a CGImage: ") + describe(image);
        return {};
    }
    if (maskImage && maskImage->isNull()) {
        qInfo().noquote() << QStringLiteral("*** error: maskImage must be backed by a CGImage: ") + describe(*maskImage);
        return {};
    }

    const double scale = kit::Device::scale();
    const QSize pixelSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    const QRectF target(QPointF(0, 0), QSizeF(pixelSize));
    const bool blurWanted = radius > FLT_EPSILON;
    const bool saturationWanted = std::fabs(saturationDeltaFactor - 1) > FLT_EPSILON;

    QImage effect;
    if (blurWanted || saturationWanted) {
        int box = blurWanted ? effectsBlurBoxSize(radius, scale) : 1;
        // A wide blur keeps no detail finer than a fraction of its box: it runs on a copy shrunk by
        // that fraction and is stretched back, which looks the same and costs a small part (a
        // screen's background blurred at radius 60 on a pad shrinks some fourteen times).
        const int shrink = box > kFullSizeBlurBoxLimit ? box / kShrunkBlurBox : 1;
        const QSize workSize = shrink > 1 ? QSize(std::max(1, pixelSize.width() / shrink), std::max(1, pixelSize.height() / shrink))
                                          : pixelSize;
        if (shrink > 1)
            box = oddBox(box / shrink);
        QImage first(workSize, QImage::Format_ARGB32_Premultiplied);
        first.fill(Qt::transparent);
        {
            QPainter painter(&first);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(workSize)), shrink > 1 ? shrunkCopy(image.pixels(), workSize) : image.pixels());
        }
        QImage second(workSize, QImage::Format_ARGB32_Premultiplied);
        second.fill(Qt::transparent);
        bool resultInFirst = true;
        if (blurWanted) {
            // Each call runs both directions through `second` and leaves its result in `first`.
            boxBlur(first, second, box);
            boxBlur(first, second, box);
            boxBlur(first, second, box);
        }
        if (saturationWanted) {
            // Saturation is the same on every pixel, so it may run on the shrunk copy too.
            if (resultInFirst)
                saturate(first, second, saturationDeltaFactor);
            else
                saturate(second, first, saturationDeltaFactor);
            resultInFirst = !resultInFirst;
        }
        effect = resultInFirst ? first : second;
    }

    QImage output(pixelSize, QImage::Format_ARGB32_Premultiplied);
    output.fill(Qt::transparent);
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An opaque picture under an unmasked effect of its own size would be covered all over.
    const bool covered = !effect.isNull() && !maskImage && !image.pixels().hasAlphaChannel();
    if (!covered)
        painter.drawImage(target, image.pixels());
    if (!effect.isNull()) {
        if (maskImage) {
            // The mask's alpha decides where the effect shows, stretched over the whole picture.
            QPainter clip(&effect);
            clip.setRenderHint(QPainter::SmoothPixmapTransform);
            clip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            clip.drawImage(QRectF(QPointF(0, 0), QSizeF(effect.size())), maskImage->pixels());
        }
        // A shrunk effect is stretched back as it is drawn.
        painter.drawImage(target, effect);
    }
    if (tintColor.isValid())
        painter.fillRect(target, tintColor);
    painter.end();
    return kit::Image(output, scale);
}

kit::Image blurredImageWithRadius(const kit::Image &image, double radius, unsigned iterations, const QColor &tintColor)
{
    if (std::floor(image.size().width()) == 0 || std::floor(image.size().height()) == 0 || image.isNull())
        return image;
    const int box = repeatedBlurBoxSize(radius, image.scale());
    QImage pixels = premultiplied(image.pixels());
    QImage scratch(pixels.size(), pixels.format());
    const unsigned passes = std::min(iterations, kMaximumBlurIterations);
    for (unsigned pass = 0; pass < passes && box > 1; ++pass) {
        const QImage before = pixels;
        boxBlur(pixels, scratch, box);
        if (pixels == before)
            break; // every further pass would give the same pixels
    }
    if (tintColor.isValid() && tintColor.alpha() > 0) {
        QColor wash = tintColor;
        wash.setAlphaF(0.25f);
        QPainter painter(&pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.fillRect(pixels.rect(), wash);
    }
    return kit::Image(pixels, image.scale()).withRenderingMode(image.renderingMode());
}

kit::Image imageFillingSize(const kit::Image &image, const QSizeF &size)
{
    const QSizeF own = image.size();
    if (image.isNull() || own.isEmpty() || size.isEmpty())
        return image;
    const double fill = std::max(size.width() / own.width(), size.height() / own.height());
    return fill < 1 ? kit::Image(image.pixels(), image.scale() / fill) : image;
}

kit::Image getRoundedImage(const kit::Image &image)
{
    const QSizeF size = image.size();
    if (image.isNull() || size.isEmpty())
        return {};
    const double scale = kit::Device::scale();
    const QSize pixelSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    QImage output(pixelSize, QImage::Format_ARGB32_Premultiplied);
    output.fill(Qt::transparent);
    QPainter painter(&output);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(pixelSize));
    // A corner radius beyond half the shorter side makes a capsule, as rounded rects do on phones.
    const double corner = std::min(bounds.width(), bounds.height()) / 2;
    QPainterPath clip;
    clip.addRoundedRect(bounds, corner, corner);
    painter.setClipPath(clip);
    painter.drawImage(bounds, image.pixels());
    painter.end();
    return kit::Image(output, scale);
}

kit::Image blurredImageCachedAt(const QString &path, const kit::Image &sharp)
{
    const double scale = sharp.isNull() ? kit::Device::scale() : sharp.scale();
    return blurredImageCachedAt(path, scale, [&sharp] { return sharp; }, 60, QColor::fromRgbF(0, 0, 0, 0.5), 1.0);
}

kit::Image blurredImageCachedAt(const QString &path, double storedScale, const std::function<kit::Image()> &sharp, double radius,
                                const QColor &tintColor, double saturationDeltaFactor)
{
    if (QFileInfo::exists(path)) {
        QImageReader reader(path);
        const QImage stored = reader.read();
        if (!stored.isNull())
            return kit::Image(stored, storedScale);
        // Half written or damaged: made again below and written over.
        qInfo("BLURRED IMAGE: %s unreadable (%s); made again", qPrintable(QFileInfo(path).fileName()), qPrintable(reader.errorString()));
    }
    const kit::Image blurred = blurredImageWithRadius(sharp ? sharp() : kit::Image(), radius, tintColor, saturationDeltaFactor);
    if (blurred.isNull())
        return blurred;
    // All or nothing: a half-written picture never lies at the path, where the next call would
    // take it for the whole one.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(75);
    const bool encoded = writer.write(blurred.pixels().convertToFormat(QImage::Format_RGB32));
    QString reason = encoded ? QString() : writer.errorString();
    if (!encoded || !kit::StoredFile::write(path, jpeg, &reason))
        qInfo("BLURRED IMAGE: %s not written: %s", qPrintable(QFileInfo(path).fileName()), qPrintable(reason));
    return blurred;
}

} // namespace KVXUtilities
