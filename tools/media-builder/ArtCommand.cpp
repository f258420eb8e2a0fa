// media-builder art: rasterises the app's own art, resources/art/*.svg, as art.txt lists it.
//
//   media-builder art <art folder> <output folder>
//
// Every line of art.txt gives "<name>.png" (phone) and "<name>_ipad.png" (pad), drawn at scale 2.

#include "Commands.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

namespace {

constexpr int kScale = 2;

struct ArtItem
{
    QString name;
    QString svg;
    QSize phone;
    QSize pad;
    bool round = false;
};

bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okWidth = false, okHeight = false;
    if (parts.size() == 2)
        size = QSize(parts[0].toInt(&okWidth), parts[1].toInt(&okHeight));
    return okWidth && okHeight && size.width() > 0 && size.height() > 0;
}

QImage render(QSvgRenderer &renderer, QSize points, bool round)
{
    const QSize pixels = points * kScale;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!round) {
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        return image;
    }
    // The picture fills the circle (cut at the sides), inside a white rim with a faint edge.
    const qreal side = qMin(pixels.width(), pixels.height());
    const QRectF circle(QPointF((pixels.width() - side) / 2, (pixels.height() - side) / 2), QSizeF(side, side));
    const qreal rim = side * 0.06;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(circle);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle.adjusted(side * 0.015, side * 0.015, -side * 0.015, -side * 0.015));
    const QRectF inner = circle.adjusted(rim, rim, -rim, -rim);
    QPainterPath clip;
    clip.addEllipse(inner);
    painter.setClipPath(clip);
    const QSizeF natural = renderer.defaultSize();
    const qreal scale = qMax(inner.width() / natural.width(), inner.height() / natural.height());
    const QSizeF drawn = natural * scale;
    renderer.render(&painter, QRectF(inner.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn));
    return image;
}

bool savePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

int runArt(const QStringList &args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: media-builder art <art folder> <output folder>\n");
        return 2;
    }
    const QDir artFolder(args[0]);
    QFile list(artFolder.filePath(QStringLiteral("art.txt")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "media-builder art: cannot read %s\n", qPrintable(list.fileName()));
        return 1;
    }
    QList<ArtItem> items;
    QStringList errors;
    const QStringList lines = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks);
        ArtItem item;
        const bool ok = (fields.size() == 4 || (fields.size() == 5 && fields[4] == QLatin1String("round")))
                        && parseSize(fields[2], item.phone) && parseSize(fields[3], item.pad);
        if (!ok) {
            errors << QStringLiteral("art.txt:%1: expected \"<name> <svg> <W>x<H> <W>x<H> [round]\"").arg(i + 1);
            continue;
        }
        item.name = fields[0];
        item.svg = artFolder.filePath(fields[1] + QStringLiteral(".svg"));
        item.round = fields.size() == 5;
        if (!QFile::exists(item.svg))
            errors << QStringLiteral("art.txt:%1: no file %2").arg(i + 1).arg(item.svg);
        items.append(item);
    }
    if (!errors.isEmpty()) {
        for (const QString &error : errors)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const QDir out(args[1]);
    out.mkpath(QStringLiteral("."));
    QList<QString> failures(items.size());
    QList<int> indexes;
    for (int i = 0; i < items.size(); ++i)
        indexes.append(i);
    QtConcurrent::blockingMap(indexes, [&](int index) {
        const ArtItem &item = items[index];
        QSvgRenderer renderer(item.svg);
        if (!renderer.isValid()) {
            failures[index] = QStringLiteral("%1 is not a valid SVG").arg(item.svg);
            return;
        }
        if (!savePng(render(renderer, item.phone, item.round), out.filePath(item.name + QStringLiteral(".png")))
            || !savePng(render(renderer, item.pad, item.round), out.filePath(item.name + QStringLiteral("_ipad.png"))))
            failures[index] = QStringLiteral("cannot write %1").arg(item.name);
    });
    for (const QString &failure : failures) {
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "media-builder art: %s\n", qPrintable(failure));
            return 1;
        }
    }
    std::printf("media-builder art: %lld items\n", qlonglong(items.size()));
    return 0;
}
