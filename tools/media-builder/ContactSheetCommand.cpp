// media-builder contact-sheet: one PNG showing the generated pictures and art side by side, so a
// person can judge them at a glance.
//
//   media-builder contact-sheet <output png> <folder>...
//
// Takes every PNG and JPEG of the folders (pad variants and repeated names left out), each scaled
// into a tile with its name under it.

#include "Commands.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>

int runContactSheet(const QStringList &args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: media-builder contact-sheet <output png> <folder>...\n");
        return 2;
    }
    QStringList files;
    QSet<QString> names; // a picture copied into several folders is shown once
    for (int i = 1; i < args.size(); ++i) {
        const QDir folder(args[i]);
        for (const QString &name : folder.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
            if (!name.contains(QLatin1String("_ipad.")) && !name.contains(QLatin1String("_ipad@")) && !names.contains(name)) {
                names.insert(name);
                files << folder.filePath(name);
            }
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "media-builder contact-sheet: no pictures found\n");
        return 1;
    }
    constexpr int tile = 112;
    constexpr int label = 16;
    constexpr int gap = 8;
    const int columns = 18;
    const int rows = int((files.size() + columns - 1) / columns);
    QImage sheet(columns * (tile + gap) + gap, rows * (tile + label + gap) + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0xf2, 0xf4, 0xf7));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (int i = 0; i < files.size(); ++i) {
        const QRect cell(gap + (i % columns) * (tile + gap), gap + (i / columns) * (tile + label + gap), tile, tile);
        painter.fillRect(cell, QColor(0xdd, 0xe2, 0xe8));
        const QImage image(files[i]);
        if (image.isNull()) {
            painter.fillRect(cell, Qt::red);
        } else {
            const QSize size = image.size().scaled(cell.size() - QSize(8, 8), Qt::KeepAspectRatio);
            painter.drawImage(QRect(cell.center() - QPoint(size.width() / 2, size.height() / 2), size), image);
        }
        painter.setPen(QColor(0x44, 0x4c, 0x56));
        const QString name = QFileInfo(files[i]).completeBaseName();
        painter.drawText(QRect(cell.left(), cell.bottom() + 2, tile, label), Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(name, Qt::ElideMiddle, tile));
    }
    painter.end();
    if (!sheet.save(args[0], "PNG")) {
        std::fprintf(stderr, "media-builder contact-sheet: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    std::printf("media-builder contact-sheet: %lld pictures\n", qlonglong(files.size()));
    return 0;
}
