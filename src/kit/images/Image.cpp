#include "kit/images/Image.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>

namespace kit {

namespace {
// Named pictures stay in memory while they are used; beyond the byte limit, the least recently
// asked of those nobody else holds any longer are dropped (a screen's pictures come back from disk
// the next time it is built).
struct Cache
{
    struct Entry
    {
        Image image;
        quint64 lastUse = 0;
    };
    std::mutex mutex;
    QHash<QString, Entry> images;
    qint64 bytes = 0;
    qint64 limit = Image::kDefaultCacheLimit;
    quint64 uses = 0;
    quint64 generation = 0;

    void clear()
    {
        images.clear();
        bytes = 0;
    }
    // Drops pictures only the cache holds, least recently asked first, until under the limit.
    void trim()
    {
        if (bytes <= limit)
            return;
        QList<QHash<QString, Entry>::iterator> unheld;
        for (auto it = images.begin(); it != images.end(); ++it)
            if (it->image.pixels().isDetached())
                unheld.append(it);
        std::sort(unheld.begin(), unheld.end(), [](const auto &a, const auto &b) { return a->lastUse < b->lastUse; });
        QStringList dropped;
        for (const auto &it : unheld) {
            if (bytes <= limit)
                break;
            bytes -= it->image.pixels().sizeInBytes();
            dropped.append(it.key());
        }
        for (const QString &key : dropped)
            images.remove(key);
    }
};

Cache &cache()
{
    static Cache c;
    return c;
}

// "@2x" in a file name: the pixels are that many times the point size.
double scaleFromPath(const QString &path)
{
    static const QRegularExpression at(QStringLiteral("@(\\d)x(?:_ipad|~ipad)?\\.[A-Za-z]+$"));
    const QRegularExpressionMatch m = at.match(path);
    return m.hasMatch() ? m.captured(1).toDouble() : 1.0;
}
} // namespace

Image::Image(const QImage &pixels, double scale) : pixels_(pixels), scale_(scale > 0 ? scale : 1.0) {}

QSizeF Image::size() const { return QSizeF(pixels_.size()) / scale_; }

QString Image::pathForNamed(const QString &name)
{
    if (name.isEmpty())
        return QString();
    QString stem = name;
    QString ext = QStringLiteral("png");
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        ext = QFileInfo(name).suffix();
        stem.chop(ext.size() + 1);
    }
    // The device variant wins over a sharper generic one: pad art is laid out differently.
    QStringList devices{QString()};
    if (Device::isPad())
        devices.prepend(QStringLiteral("_ipad"));
    const QStringList scales{QStringLiteral("@2x"), QStringLiteral("@3x"), QString()};
    for (const QString &device : devices) {
        for (const QString &s : scales) {
            // Both "name_ipad@2x" and "name@2x_ipad" occur in asset folders.
            for (const QString &candidate : {stem + device + s, stem + s + device}) {
                const QString path = AppPaths::pathForResource(candidate + QLatin1Char('.') + ext);
                if (!path.isNull())
                    return path;
                if (device.isEmpty())
                    break;
            }
        }
    }
    return QString();
}

Image Image::named(const QString &name)
{
    const QString key = Device::name(Device::current()) + QLatin1Char('/') + name;
    Cache &c = cache();
    {
        std::lock_guard lock(c.mutex);
        // Resource folders move with the data folder in tests; a stale picture must not survive.
        if (c.generation != AppPaths::dataDirectoryGeneration()) {
            c.clear();
            c.generation = AppPaths::dataDirectoryGeneration();
        }
        const auto it = c.images.find(key);
        if (it != c.images.end()) {
            it->lastUse = ++c.uses;
            return it->image;
        }
    }
    const QString path = pathForNamed(name);
    if (path.isNull())
        return Image();
    Image image = fromFile(path);
    if (!image.isNull()) {
        std::lock_guard lock(c.mutex);
        // Another thread may have loaded it meanwhile: count its bytes once.
        const auto it = c.images.constFind(key);
        if (it != c.images.constEnd())
            c.bytes -= it->image.pixels().sizeInBytes();
        c.images.insert(key, {image, ++c.uses});
        c.bytes += image.pixels().sizeInBytes();
        c.trim();
    }
    return image;
}

void Image::clearCache()
{
    std::lock_guard lock(cache().mutex);
    cache().clear();
}

int Image::cacheCount()
{
    std::lock_guard lock(cache().mutex);
    return int(cache().images.size());
}

qint64 Image::cacheBytes()
{
    std::lock_guard lock(cache().mutex);
    return cache().bytes;
}

void Image::setCacheLimit(qint64 bytes)
{
    std::lock_guard lock(cache().mutex);
    cache().limit = bytes;
    cache().trim();
}

Image Image::fromFile(const QString &path)
{
    QImage pixels(path);
    if (pixels.isNull())
        return Image();
    return Image(pixels, scaleFromPath(path));
}

Image Image::fromFile(const QString &path, const QSizeF &pointSize)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    const QSize wanted = (pointSize * Device::scale()).toSize();
    // Never larger than the file, and covering the view in both directions.
    if (full.isValid() && wanted.isValid() && full.width() > wanted.width() && full.height() > wanted.height())
        reader.setScaledSize(full.scaled(wanted, Qt::KeepAspectRatioByExpanding));
    const QImage pixels = reader.read();
    if (pixels.isNull())
        return Image();
    return Image(pixels, Device::scale());
}

Image Image::fromData(const QByteArray &data, double scale)
{
    QImage pixels;
    if (!pixels.loadFromData(data))
        return Image();
    return Image(pixels, scale);
}

Image Image::withRenderingMode(RenderingMode mode) const
{
    Image copy(*this);
    copy.mode_ = mode;
    return copy;
}

Image Image::imageFlippedForRightToLeftLayoutDirection() const
{
    Image copy(*this);
    copy.flipsForRightToLeft_ = true;
    return copy;
}

Image Image::tinted(const QColor &colour) const
{
    if (isNull())
        return *this;
    QImage out = pixels_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    painter.end();
    Image result(out, scale_);
    result.mode_ = RenderingMode::AlwaysOriginal;
    result.flipsForRightToLeft_ = flipsForRightToLeft_;
    return result;
}

QByteArray Image::pngData() const
{
    if (isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels_.save(&buffer, "PNG");
    return bytes;
}

QByteArray Image::jpegData(double quality) const
{
    if (isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: transparent parts become white, not black.
    QImage flat(pixels_.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, pixels_);
    painter.end();
    flat.save(&buffer, "JPEG", qBound(0, qRound(quality * 100), 100));
    return bytes;
}

} // namespace kit
