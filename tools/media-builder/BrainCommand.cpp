// media-builder brain: the animated brain picture behind the progress map, as the two archives
// the app downloads once from the asset host ("brain_map_1.zip" for phones, "brain_map_ipad_1.zip"
// for pads), each holding the frames "01.png" to "47.png".
//
//   media-builder brain <art folder> <output folder>
//
// Every frame shows resources/art/brain.svg with sparks of light running along it; the sparks
// rise and fade over the 47 frames, so the loop starts and ends dark.

#include "Commands.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kFrames = 47;

QByteArray frame(const QString &svg, QSize points, int index)
{
    const QSize pixels = points * 2;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(svg);
    const QSizeF natural = renderer.defaultSize();
    const qreal scale = qMin(pixels.width() / natural.width(), pixels.height() / natural.height());
    const QSizeF drawn = natural * scale;
    const QRectF target(QPointF((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2), drawn);
    renderer.render(&painter, target);

    // Sparks on an ellipse inside the brain, each at its own speed.
    const double t = double(index) / (kFrames - 1);
    const double strength = std::sin(M_PI * t);
    painter.setPen(Qt::NoPen);
    for (int spark = 0; spark < 7; ++spark) {
        const double angle = 2 * M_PI * (spark / 7.0 + t * (0.35 + 0.08 * spark));
        const QPointF centre(target.center().x() + std::cos(angle) * target.width() * 0.30,
                             target.center().y() - target.height() * 0.08 + std::sin(angle) * target.height() * 0.26);
        const qreal radius = target.width() * (0.05 + 0.015 * (spark % 3));
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, QColor(255, 255, 255, int(230 * strength)));
        glow.setColorAt(0.35, QColor(120, 200, 255, int(160 * strength)));
        glow.setColorAt(1, QColor(47, 155, 240, 0));
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.end();
    // A palette of 256 colours (with their alpha): the app reads and decodes one frame every
    // 0.04 s, and a quarter of the bytes to inflate keeps a pad's frame within its time.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "PNG");
    return png;
}

} // namespace

int runBrain(const QStringList &args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: media-builder brain <art folder> <output folder>\n");
        return 2;
    }
    const QString svg = QDir(args[0]).filePath(QStringLiteral("brain.svg"));
    if (!QSvgRenderer(svg).isValid()) {
        std::fprintf(stderr, "media-builder brain: %s is not a valid SVG\n", qPrintable(svg));
        return 1;
    }
    const QDir out(args[1]);
    out.mkpath(QStringLiteral("."));
    // The map's area: about 300 x 220 points on phones, 600 x 420 on pads.
    const struct
    {
        const char *archive;
        QSize points;
    } devices[] = {{"brain_map_1.zip", QSize(300, 220)}, {"brain_map_ipad_1.zip", QSize(600, 420)}};
    for (const auto &device : devices) {
        QList<int> indexes;
        for (int i = 0; i < kFrames; ++i)
            indexes.append(i);
        const QList<QByteArray> frames = QtConcurrent::blockingMapped(indexes, [&](int i) { return frame(svg, device.points, i); });
        const QString path = out.filePath(QLatin1String(device.archive));
        ZipWriter zip(path + QStringLiteral(".part"));
        for (int i = 0; i < kFrames; ++i)
            zip.add(QStringLiteral("%1.png").arg(i + 1, 2, 10, QLatin1Char('0')), frames[i]);
        if (!zip.close() || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(path + QStringLiteral(".part"), path)) {
            std::fprintf(stderr, "media-builder brain: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("media-builder brain: %d frames for phones and pads\n", kFrames);
    return 0;
}
