#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace kit {

// A picture with the scale it was made for (a "@2x" file holds twice its point size in pixels)
// and whether it is a template: a shape whose alpha is drawn in the tint colour of its view.
class Image
{
public:
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    Image() = default;
    explicit Image(const QImage &pixels, double scale = 1.0);

    // A named image from the resource folders, cached in memory (see cacheBytes). `name` may omit ".png". Looks for
    // the device variant first ("name_ipad" on the pad) and, for each, "@2x", "@3x", then plain.
    static Image named(const QString &name);
    static Image fromFile(const QString &path);
    // A picture shown at `pointSize`: decoded no larger than it takes to cover that size at the
    // screen's scale (a smaller file whole), at the screen's scale. Null when unreadable.
    static Image fromFile(const QString &path, const QSizeF &pointSize);
    static Image fromData(const QByteArray &data, double scale = 1.0);
    // The resource file named() picks, or a null string.
    static QString pathForNamed(const QString &name);
    static void clearCache();
    static int cacheCount();
    // The bytes of the cached pictures. Beyond the limit, pictures no view or caller holds any
    // longer are dropped, least recently asked first; pictures in use stay however many they are.
    static qint64 cacheBytes();
    static constexpr qint64 kDefaultCacheLimit = 12 * 1024 * 1024;
    static void setCacheLimit(qint64 bytes);

    bool isNull() const { return pixels_.isNull(); }
    const QImage &pixels() const { return pixels_; }
    double scale() const { return scale_; }
    // Size in points.
    QSizeF size() const;
    RenderingMode renderingMode() const { return mode_; }
    Image withRenderingMode(RenderingMode mode) const;
    bool isTemplate() const { return mode_ == RenderingMode::AlwaysTemplate; }
    // A picture that shows a direction (an arrow, a chevron): an image view laid out right to
    // left shows it mirrored.
    Image imageFlippedForRightToLeftLayoutDirection() const;
    bool flipsForRightToLeftLayoutDirection() const { return flipsForRightToLeft_; }
    // Every pixel in `colour`, keeping the image's alpha.
    Image tinted(const QColor &colour) const;

    QByteArray pngData() const;
    // quality 0..1 as on the phone; null when the image is null.
    QByteArray jpegData(double quality) const;

    bool operator==(const Image &other) const { return pixels_ == other.pixels_ && scale_ == other.scale_ && mode_ == other.mode_
                                                         && flipsForRightToLeft_ == other.flipsForRightToLeft_; }

private:
    QImage pixels_;
    double scale_ = 1.0;
    RenderingMode mode_ = RenderingMode::Automatic;
    bool flipsForRightToLeft_ = false;
};

} // namespace kit
