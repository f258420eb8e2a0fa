/*
 * Draws emoji pictures and soft backgrounds into images in memory and writes them out as JPEG
 * files. The tile and the pattern both place their glyph through drawEmoji, which hands keycaps to
 * a separate drawing. Every picture starts with fillGradient over its full area, because a new
 * QImage holds undefined pixels until something covers them. A hash of a text supplies hues and
 * the seed for the scattered circles. No function keeps state between calls, so several pictures
 * can be drawn on different threads at once.
 */
#include "Painting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>

namespace {

// Mixes in each UTF-16 unit by xor and multiplication, wrapping modulo 2^64. Unlike qHash it has
// no per-process seed, so a name keeps its colour between runs; changing a constant recolours the
// pictures.
uint64_t fnv(const QString &text)
{
    uint64_t hash = 1469598103934665603ull;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return hash;
}

QFont emojiFont(qreal pixelSize)
{
    QFont font(QStringLiteral("Noto Color Emoji"));
    // QFont rejects pixel sizes of zero or less, so tiny rectangles are held at 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Keycap sequences ("5" U+FE0F U+20E3) come apart under font fallback (the digit is found in a
// text font first), so the key is drawn here in the emoji font's style.
void drawKeycap(QPainter &painter, const QRectF &rect, const QString &label)
{
    painter.save();
    // Insets the key by 8% on each side: a 100 pixel square leaves a key of 84, with corners of
    // about 15.
    const QRectF key = rect.adjusted(rect.width() * 0.08, rect.height() * 0.08, -rect.width() * 0.08, -rect.height() * 0.08);
    const qreal radius = key.width() * 0.18;
    QLinearGradient face(key.topLeft(), key.bottomLeft());
    face.setColorAt(0, QColor(0x8f, 0xb8, 0xd8));
    face.setColorAt(1, QColor(0x5e, 0x8f, 0xb8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x47, 0x73, 0x99));
    // The darker shape goes first, 5% lower, so that a strip of it stays visible under the face as
    // the key's edge.
    painter.drawRoundedRect(key.translated(0, key.height() * 0.05), radius, radius);
    painter.setBrush(face);
    painter.drawRoundedRect(key, radius, radius);
    QFont font(QStringLiteral("Roboto"));
    font.setWeight(QFont::Bold);
    font.setPixelSize(qRound(key.height() * 0.68));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(key, Qt::AlignCenter, label);
    painter.restore();
}

void fillGradient(QPainter &painter, const QRectF &rect, int hue, int lightTop, int lightBottom, int saturation)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor::fromHsl(hue, saturation, lightTop));
    // The second hue lies 25 degrees further and wraps, as fromHsl takes 0-359: hue 350 ends at
    // 15.
    gradient.setColorAt(1, QColor::fromHsl((hue + 25) % 360, saturation, lightBottom));
    painter.fillRect(rect, gradient);
}

} // namespace

namespace Painting {

void drawEmoji(QPainter &painter, const QRectF &rect, const QString &emoji)
{
    if (emoji.endsWith(QChar(0x20E3))) {
        // The first character is the digit or sign itself; the variation selector and the
        // enclosing mark after it are dropped.
        drawKeycap(painter, rect, emoji.left(1));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(emojiFont(rect.height() * 0.78));
    painter.drawText(rect, Qt::AlignCenter, emoji);
    painter.restore();
}

// Steps of 67 share no factor with 360, so neighbouring ids land far apart: id 1 gives 97, id 5
// gives 365, which wraps to 5.
int chatbotHue(int chatbotId) { return (30 + chatbotId * 67) % 360; }

int hueForName(const QString &name) { return int(fnv(name) % 360); }

QImage emojiTile(const QString &emoji, int hue, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(0, 0, size, size);
    fillGradient(painter, rect, hue, 232, 205, 150);

    // Halo and a soft floor shadow give the glyph a place to stand.
    QRadialGradient halo(rect.center(), size * 0.42);
    halo.setColorAt(0, QColor(255, 255, 255, 170));
    halo.setColorAt(0.7, QColor(255, 255, 255, 60));
    halo.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(rect, halo);
    QRadialGradient shadow(QPointF(size * 0.5, size * 0.83), size * 0.26);
    shadow.setColorAt(0, QColor(0, 0, 0, 45));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.save();
    // Squashes the round shadow to 22% of its height about its own centre line. Without the two
    // translations the scaling would also pull it up towards the top edge.
    painter.translate(0, size * 0.83);
    painter.scale(1, 0.22);
    painter.translate(0, -size * 0.83);
    painter.fillRect(rect, shadow);
    painter.restore();

    // The box spans 14% to 78% of the height, ending just above the shadow's centre at 83%. At
    // size 480 it is about 307 pixels, giving a 240 pixel font.
    drawEmoji(painter, QRectF(size * 0.18, size * 0.14, size * 0.64, size * 0.64), emoji);
    return image;
}

QImage patternBackground(const QString &emoji, int hue, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    fillGradient(painter, rect, hue, 200, 150, 120);

    // Motifs on a staggered grid, each slightly turned, faint enough to read text over.
    const qreal cell = size.width() / 4.0;
    painter.setOpacity(0.16);
    int index = 0;
    // Both loops start before the edge and run past it, so motifs are cut off at the border
    // instead of leaving gaps. At width 1152 a cell is 288, rows are about 259 apart and odd rows
    // shift by 144. The width must be positive, since the steps derive from it.
    for (qreal y = -cell * 0.2; y < size.height() + cell; y += cell * 0.9, ++index) {
        const qreal offset = (index % 2) * cell * 0.5;
        for (qreal x = -cell * 0.5 + offset; x < size.width() + cell; x += cell) {
            painter.save();
            painter.translate(x, y);
            // The tilt depends on position alone: x + y = 86 gives 12, even, so +12 degrees; 374
            // gives 53, odd, so -12.
            painter.rotate(((int(x + y) / 7) % 2 ? -12 : 12));
            drawEmoji(painter, QRectF(-cell * 0.25, -cell * 0.25, cell * 0.5, cell * 0.5), emoji);
            painter.restore();
        }
    }
    // The veil's own alpha values would otherwise be reduced to 16%.
    painter.setOpacity(1);
    // A light veil at the top and the bottom, where titles and buttons sit.
    QLinearGradient veil(rect.topLeft(), rect.bottomLeft());
    veil.setColorAt(0, QColor(255, 255, 255, 70));
    veil.setColorAt(0.3, QColor(255, 255, 255, 0));
    veil.setColorAt(0.75, QColor(0, 0, 0, 0));
    veil.setColorAt(1, QColor(0, 0, 0, 40));
    painter.fillRect(rect, veil);
    return image;
}

QImage bokehBackground(int hue, QSize size, const QString &seedName)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    fillGradient(painter, rect, hue, 215, 170, 110);
    // Xorshift never leaves a state of zero, so the lowest bit is forced on.
    uint64_t state = fnv(seedName) | 1;
    auto random = [&state] {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // Keeps the top 53 bits, as many as a double holds exactly, for a value from 0 up to but
        // excluding 1.
        return double((state * 2685821657736338717ull) >> 11) / double(1ull << 53);
    };
    for (int i = 0; i < 18; ++i) {
        const QPointF centre(random() * size.width(), random() * size.height());
        // Radii run from 6% to 24% of the width. Each circle uses three random numbers, so an
        // extra draw here would move all the later circles.
        const qreal radius = size.width() * (0.06 + random() * 0.18);
        QRadialGradient circle(centre, radius);
        circle.setColorAt(0, QColor(255, 255, 255, 60));
        circle.setColorAt(0.8, QColor(255, 255, 255, 35));
        circle.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(centre, radius, radius);
    }
    return image;
}

bool saveJpeg(const QImage &image, const QString &path, int quality)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an early
    // return leaves an existing picture untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "JPEG", quality))
        return false;
    return file.commit();
}

} // namespace Painting
