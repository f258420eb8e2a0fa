#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

// The drawing shared by the generated pictures: one look for the whole course (soft pastel
// gradients, a light halo, a colour emoji), each picture's colour chosen from its name.
namespace Painting {

// A pleasant pastel hue (0-359) that stays the same for a name on every build.
int hueForName(const QString &name);

// The hue of a chatbot's pictures: its photo, background, avatar and start button share it.
int chatbotHue(int chatbotId);

// Draws the emoji centred in the rectangle, as large as the rectangle's height allows.
void drawEmoji(QPainter &painter, const QRectF &rect, const QString &emoji);

// A square picture: the emoji on a gradient of the hue, with a halo behind it.
QImage emojiTile(const QString &emoji, int hue, int size);

// A calm full-screen background: a deeper gradient of the hue with the emoji scattered faintly.
QImage patternBackground(const QString &emoji, int hue, QSize size);

// A calm background without a motif: gradient and soft out-of-focus circles.
QImage bokehBackground(int hue, QSize size, const QString &seedName);

// Writes a JPEG; false on failure.
bool saveJpeg(const QImage &image, const QString &path, int quality);

} // namespace Painting
