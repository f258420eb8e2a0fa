/*
 * Fills the given rectangle with a vertical blue gradient and centres two white text lines on it,
 * scaled to its size.
 */
#include "Placeholder.h"

#include <QLinearGradient>
#include <QPainter>

void PlaceholderView::draw(QPainter &painter, const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor(0x2f, 0x80, 0xed));
    gradient.setColorAt(1, QColor(0x56, 0xcc, 0xf2));
    painter.fillRect(rect, gradient);

    QFont title(QStringLiteral("Roboto"));
    // Truncates to whole pixels: width 320 gives 45.
    title.setPixelSize(int(rect.width() / 7));
    title.setWeight(QFont::Bold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // Trimming the bottom by a tenth lifts the centre by a twentieth: 250 becomes 225 at height
    // 500.
    painter.drawText(rect.adjusted(0, 0, 0, -rect.height() * 0.1), Qt::AlignCenter, QStringLiteral("Zentra"));

    QFont subtitle(QStringLiteral("Roboto"));
    subtitle.setPixelSize(int(rect.width() / 22));
    painter.setFont(subtitle);
    // Trimming the top instead lowers the centre, to 280 at height 500; the white pen still
    // applies.
    painter.drawText(rect.adjusted(0, rect.height() * 0.12, 0, 0), Qt::AlignCenter,
                     QStringLiteral("Learn a language, a few minutes a day"));
}
