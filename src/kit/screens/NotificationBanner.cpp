/*
 * Draws a rounded card with a heading and a message over a window, and takes it away after a delay
 * or a tap. Both ways end in close(), whose flag lets only the first call remove and delete the
 * view.
 */
#include "kit/screens/NotificationBanner.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/views/Window.h"

#include <QPainter>
#include <QPainterPath>

namespace kit {

NotificationBanner::NotificationBanner(const QString &title, const QString &message, std::function<void()> onTap)
    : title_(title), message_(message), onTap_(std::move(onTap))
{
}

void NotificationBanner::showIn(Window *window)
{
    const QRectF screen = window->bounds();
    // The card keeps 8 points from the top and both sides: a window 400 wide gives a card 384 wide
    // at x 8.
    setFrame(QRectF(8, 8, screen.width() - 16, 72));
    window->addOverlayView(this);
    setNeedsDisplay();
    kit::after(visibleSeconds, [this] { close(); }, this);
}

void NotificationBanner::close()
{
    if (closed_)
        return;
    closed_ = true;
    removeFromSuperview();
    // Not at once: close() may run inside this banner's own touch handling.
    DispatchQueue::main().async([this] { delete this; }, this);
}

void NotificationBanner::draw(QPainter &painter, const QRectF &rect)
{
    QPainterPath card;
    card.addRoundedRect(rect, 12, 12);
    painter.fillPath(card, QColor(30, 30, 30, 235));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(rect.adjusted(14, 10, -14, 0), Qt::AlignLeft | Qt::AlignTop, title_.toUpper());
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect.adjusted(14, 30, -14, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message_);
}

void NotificationBanner::touchesEnded(Touch &)
{
    // Copied before close(), so the action no longer depends on this banner and runs once the card
    // has left the window.
    auto action = onTap_;
    close();
    if (action)
        action();
}

} // namespace kit
