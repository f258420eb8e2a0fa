// media-builder art: rasterises the app's own art, resources/art/*.svg, as art.txt lists it, the
// country flags of countries.txt and the chatbots' avatars, dot icons and start buttons.
//
//   media-builder art <art folder> <picture list> <output folder>
//
// Every item gives "<name>@2x.png" (phone) and "<name>_ipad@2x.png" (pad), drawn at scale 2 and
// named so, so that they load at their point size. The
// chatbots are those of the picture list, drawn with their emoji in their pictures' hue.

#include "Commands.h"
#include "Painting.h"
#include "PictureList.h"

#include <QDir>
#include <QLinearGradient>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Pixels per point: render multiplies every size by it, so a 30x20 point flag becomes a 60x40
// pixel image. The "@2x" in the output names is written out separately in runArt, so the two have
// to change together.
constexpr int kScale = 2;

// One piece of art: an SVG file, SVG text made here, or a painting function.
struct ArtItem
{
    // Base of both output file names, so it has to be unique across art.txt, the flags and the
    // chatbots; runArt stops on a repeat.
    QString name;
    // Full path of the SVG file. It stays empty for items with svgText or paint.
    QString svg;
    QByteArray svgText;
    // When set, this wins over both SVG sources: nothing is loaded and round has no effect. It
    // receives the whole image rectangle in pixels, not points, and runs later on a worker thread,
    // once per size, so it must own the data it uses.
    std::function<void(QPainter &, const QRectF &)> paint;
    // Both sizes are in points; render turns them into pixels.
    QSize phone;
    QSize pad;
    bool round = false;
};

const QSize kFlagPhone(30, 20);
const QSize kFlagPad(60, 40);

// A flag of equal stripes, as SVG, so that it is rasterised like the drawn flags.
QByteArray stripedFlag(bool horizontal, const QStringList &colours)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 60 40\" width=\"60\" height=\"40\">";
    // The view box is 60 by 40, so three horizontal stripes are 13.333 high each and two vertical
    // ones 30 wide each.
    const qreal step = (horizontal ? 40.0 : 60.0) / colours.size();
    for (int i = 0; i < colours.size(); ++i) {
        // Each stripe overlaps the next by a little so that no seam shows after antialiasing.
        const QString rect = horizontal ? QStringLiteral("<rect x=\"0\" y=\"%1\" width=\"60\" height=\"%2\" fill=\"#%3\"/>")
                                        : QStringLiteral("<rect x=\"%1\" y=\"0\" width=\"%2\" height=\"40\" fill=\"#%3\"/>");
        // Three horizontal stripes start at 0, 13.333 and 26.667 with heights 13.833, 13.833 and
        // 13.333. Later stripes paint over the overlap, so the visible parts stay equal, and the
        // last one gets no extra because it would leave the view box.
        svg += rect.arg(i * step, 0, 'f', 3).arg(i + 1 < colours.size() ? step + 0.5 : step, 0, 'f', 3).arg(colours[i]).toUtf8();
    }
    return svg + "</svg>";
}

// Takes exactly six hex digits without a leading "#", which stripedFlag adds itself.
bool isColour(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    return hex.match(text).hasMatch();
}

// countries.txt: "<code> <svg>" or "<code> h|v <colour>...", every flag at the same size.
bool loadCountries(const QDir &artFolder, QList<ArtItem> &items, QStringList &errors)
{
    QFile list(artFolder.filePath(QStringLiteral("countries.txt")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors << QStringLiteral("cannot read %1").arg(list.fileName());
        return false;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression code(QStringLiteral("^[a-z]{2}$"));
    QSet<QString> seen;
    const QStringList lines = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks);
        ArtItem item{fields[0], {}, {}, {}, kFlagPhone, kFlagPad, false};
        // Four fields are the least a striped flag can have: code, direction and two colours. A
        // line such as "xx h" has only two fields and is therefore read as an SVG file named "h".
        const bool striped = fields.size() >= 4 && (fields[1] == QLatin1String("h") || fields[1] == QLatin1String("v"))
                             && std::all_of(fields.begin() + 2, fields.end(), isColour);
        if (!code.match(fields[0]).hasMatch() || (fields.size() != 2 && !striped)) {
            errors << QStringLiteral("countries.txt:%1: expected \"<code> <svg>\" or \"<code> h|v <colour> <colour>...\"").arg(i + 1);
            continue;
        }
        // A repeated code is only recorded here and the item is still added; the error alone is
        // enough to stop runArt before it draws.
        if (seen.contains(fields[0]))
            errors << QStringLiteral("countries.txt:%1: \"%2\" is listed twice").arg(i + 1).arg(fields[0]);
        seen.insert(fields[0]);
        if (striped) {
            item.svgText = stripedFlag(fields[1] == QLatin1String("h"), fields.mid(2));
        } else {
            item.svg = artFolder.filePath(fields[1] + QStringLiteral(".svg"));
            if (!QFile::exists(item.svg))
                errors << QStringLiteral("countries.txt:%1: no file %2").arg(i + 1).arg(item.svg);
        }
        items.append(item);
    }
    // The error list is shared with the art.txt pass, so a mistake found there also makes this
    // return false, even when every country line is good.
    return errors.isEmpty();
}

// The chatbot's face: its emoji on a soft disc of its hue.
void paintAvatar(QPainter &painter, const QRectF &rect, const QString &emoji, int hue)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, QColor::fromHsl(hue, 150, 225));
    // fromHsl takes hues from 0 to 359, so the sum has to wrap: hue 350 gives 15.
    fill.setColorAt(1, QColor::fromHsl((hue + 25) % 360, 150, 196));
    painter.setPen(Qt::NoPen);
    // Three discs are stacked from the outside in: a faint dark edge, a white rim and the coloured
    // face. On the 160 pixel phone avatar the edge shows for 2.4 pixels and the white reaches in
    // to 8 pixels, where the face starts.
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(rect);
    const qreal rim = rect.width() * 0.05;
    painter.setBrush(Qt::white);
    painter.drawEllipse(rect.adjusted(rect.width() * 0.015, rect.width() * 0.015, -rect.width() * 0.015, -rect.width() * 0.015));
    painter.setBrush(fill);
    painter.drawEllipse(rect.adjusted(rim, rim, -rim, -rim));
    // The emoji's box is 0.6 of the width, so its diagonal, about 0.85, stays inside the coloured
    // disc, which is 0.9 wide.
    const qreal inset = rect.width() * 0.2;
    painter.setPen(Qt::black); // text is not drawn with no pen, colour glyphs included
    Painting::drawEmoji(painter, rect.adjusted(inset, inset, -inset, -inset), emoji);
}

// The start button's face: a rounded bar in the chatbot's hue, lighter at the top; the title is
// drawn over it by the button.
void paintStartButton(QPainter &painter, const QRectF &rect, int hue)
{
    // Half the height rounds the ends into semicircles.
    const qreal radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    // The darker bar sits 6% lower than the face drawn over it, so it shows only as a lower edge:
    // about 6 pixels on the 104 pixel high phone button. It has to be drawn first.
    painter.setBrush(QColor::fromHsl(hue, 150, 92));
    painter.drawRoundedRect(rect.adjusted(0, rect.height() * 0.06, 0, 0), radius, radius);
    QLinearGradient face(rect.topLeft(), rect.bottomLeft());
    face.setColorAt(0, QColor::fromHsl(hue, 150, 150));
    face.setColorAt(1, QColor::fromHsl(hue, 150, 122));
    painter.setBrush(face);
    painter.drawRoundedRect(rect.adjusted(0, 0, 0, -rect.height() * 0.06), radius, radius);
}

// Adds three painted items per chatbot, named by its id: chatbot 7 gives waiter_7, chat_bot_icon_7
// and chat_bot_start_7.
void addChatbots(const PictureList &pictures, QList<ArtItem> &items)
{
    for (auto it = pictures.chatbots.cbegin(); it != pictures.chatbots.cend(); ++it) {
        // The painting functions run after this loop has ended, so they capture the emoji and hue
        // by value.
        const QString emoji = it.value();
        const int hue = Painting::chatbotHue(it.key());
        const QString id = QString::number(it.key());
        // round stays false because paintAvatar draws its own circle and rim.
        items.append({QStringLiteral("waiter_") + id, {}, {},
                      [emoji, hue](QPainter &painter, const QRectF &rect) { paintAvatar(painter, rect, emoji, hue); },
                      QSize(80, 80), QSize(120, 120), false});
        // The pagination dot shows the icon faintly over a dark disc, so it is the bare emoji.
        items.append({QStringLiteral("chat_bot_icon_") + id, {}, {},
                      [emoji](QPainter &painter, const QRectF &rect) {
                          const qreal inset = rect.width() * 0.12;
                          Painting::drawEmoji(painter, rect.adjusted(inset, inset, -inset, -inset), emoji);
                      },
                      QSize(30, 30), QSize(60, 60), false});
        items.append({QStringLiteral("chat_bot_start_") + id, {}, {},
                      [hue](QPainter &painter, const QRectF &rect) { paintStartButton(painter, rect, hue); },
                      QSize(200, 52), QSize(400, 72), false});
    }
}

// "30x20" gives 30 by 20, while "30", "30x" and "0x20" are refused. The size may already be
// overwritten when this returns false, so the caller must drop it.
bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okWidth = false, okHeight = false;
    if (parts.size() == 2)
        size = QSize(parts[0].toInt(&okWidth), parts[1].toInt(&okHeight));
    return okWidth && okHeight && size.width() > 0 && size.height() > 0;
}

// Draws one item at one size. The renderer must already hold the item's SVG unless the item has a
// paint function, in which case it is not touched.
QImage render(QSvgRenderer &renderer, QSize points, bool round, const ArtItem &item)
{
    const QSize pixels = points * kScale;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before anything is drawn
    // with transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (item.paint) {
        item.paint(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        return image;
    }
    if (!round) {
        // The drawing is stretched to the full rectangle, so an SVG whose proportions differ from
        // the listed size comes out distorted.
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        return image;
    }
    // The picture fills the circle (cut at the sides), inside a white rim with a faint edge.
    const qreal side = qMin(pixels.width(), pixels.height());
    // The circle takes the shorter side and is centred: 200x160 pixels give a circle of 160
    // starting at x = 20.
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
    // The clip is set only after the edge and rim are drawn, since it would cut them away.
    painter.setClipPath(clip);
    const QSizeF natural = renderer.defaultSize();
    // The larger ratio makes the picture cover the circle; the smaller would leave gaps. With an
    // inner circle of 140.8 and a 300x200 SVG the scale is 0.704, so it is drawn 211.2 wide and
    // loses 35.2 on each side.
    const qreal scale = qMax(inner.width() / natural.width(), inner.height() / natural.height());
    const QSizeF drawn = natural * scale;
    renderer.render(&painter, QRectF(inner.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn));
    return image;
}

bool savePng(const QImage &image, const QString &path)
{
    // QSaveFile replaces the target only on commit, which is reached only if encoding succeeded,
    // so a failure leaves an earlier picture in place.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

int runArt(const QStringList &args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: media-builder art <art folder> <picture list> <output folder>\n");
        return 2;
    }
    const QDir artFolder(args[0]);
    QFile list(artFolder.filePath(QStringLiteral("art.txt")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "media-builder art: cannot read %s\n", qPrintable(list.fileName()));
        return 1;
    }
    QList<ArtItem> items;
    // Mistakes from all the lists are collected here, so that one run reports as many as it can.
    QStringList errors;
    const QStringList lines = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks);
        ArtItem item;
        // The field count is tested first, which keeps the indexes used by parseSize in range.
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
    PictureList pictures;
    // The picture list is read only if there are no errors so far, and the chatbots are added only
    // once it has loaded.
    if (loadCountries(artFolder, items, errors) && PictureList::load(args[1], pictures, errors))
        addChatbots(pictures, items);
    QSet<QString> names;
    // This catches clashes between the sources too, such as a picture named like a country code.
    // Two items with one name would be written to the same files by different threads.
    for (const ArtItem &item : items) {
        if (names.contains(item.name))
            errors << QStringLiteral("\"%1\" is drawn twice").arg(item.name);
        names.insert(item.name);
    }
    if (!errors.isEmpty()) {
        for (const QString &error : errors)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const QDir out(args[2]);
    out.mkpath(QStringLiteral("."));
    // One slot per item, sized beforehand, so each worker writes only its own and needs no lock.
    QList<QString> failures(items.size());
    QList<int> indexes;
    for (int i = 0; i < items.size(); ++i)
        indexes.append(i);
    // Indexes are mapped rather than items because a worker needs its position to record a
    // failure. The call returns after all workers finish, so capturing by reference works.
    QtConcurrent::blockingMap(indexes, [&](int index) {
        const ArtItem &item = items[index];
        // Each item has its own renderer, which parses the SVG once and serves both sizes.
        QSvgRenderer renderer;
        if (!item.paint && !(item.svgText.isEmpty() ? renderer.load(item.svg) : renderer.load(item.svgText))) {
            // Striped flags have no path, so their name is reported instead.
            failures[index] = QStringLiteral("%1 is not a valid SVG").arg(item.svg.isEmpty() ? item.name : item.svg);
            return;
        }
        if (!savePng(render(renderer, item.phone, item.round, item), out.filePath(item.name + QStringLiteral("@2x.png")))
            || !savePng(render(renderer, item.pad, item.round, item), out.filePath(item.name + QStringLiteral("_ipad@2x.png"))))
            failures[index] = QStringLiteral("cannot write %1").arg(item.name);
    });
    // Only the first failure in list order is printed; the other items have been processed by
    // then.
    for (const QString &failure : failures) {
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "media-builder art: %s\n", qPrintable(failure));
            return 1;
        }
    }
    std::printf("media-builder art: %lld items\n", qlonglong(items.size()));
    return 0;
}
