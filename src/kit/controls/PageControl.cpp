/*
 * Draws a centred row of dots for a pager and marks the current page in a second colour. The
 * setters store state and ask for a redraw, and draw() turns that state into ellipses placed by
 * dotRect(). The page count and current page are kept consistent: the current index stays between
 * 0 and the last page, and is 0 when there are no pages. Touches are switched off, so the page
 * changes only through setCurrentPage().
 */
#include "kit/controls/PageControl.h"

#include <QPainter>
#include <algorithm>

namespace kit {

namespace {
constexpr double kDot = 7;
constexpr double kPitch = 16;
constexpr double kHeight = 37;
} // namespace

PageControl::PageControl(const QRectF &frame) : Control(frame)
{
    // It shows the page; the pager's own swipe changes it.
    setUserInteractionEnabled(false);
}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(0, pages);
    // Clamps the current page again in case the count shrank. That call may return without
    // redrawing, so the redraw below is still needed for the new number of dots.
    setCurrentPage(current_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    const int current = std::clamp(page, 0, std::max(0, pages_ - 1));
    // Scrolling reports the page on every move: redraw only when it changed.
    if (current == current_)
        return;
    current_ = current;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const QColor &colour)
{
    tint_ = colour;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &colour)
{
    currentTint_ = colour;
    setNeedsDisplay();
}

QSizeF PageControl::sizeForNumberOfPages(int pages)
{
    // The last dot adds no gap: 3 pages need 2 * 16 + 7 = 39.
    return QSizeF(pages > 0 ? (pages - 1) * kPitch + kDot : 0, kHeight);
}

QSizeF PageControl::sizeThatFits(const QSizeF &) const
{
    return sizeForNumberOfPages(pages_);
}

QRectF PageControl::dotRect(int page) const
{
    const double width = sizeForNumberOfPages(pages_).width();
    // With 3 pages in a width of 100, page 0 starts at 30.5; right to left it starts at 62.5,
    // where page 2 would otherwise be.
    double left = (bounds().width() - width) / 2 + page * kPitch;
    if (isRightToLeft())
        left = (bounds().width() + width) / 2 - page * kPitch - kDot;
    return QRectF(left, (bounds().height() - kDot) / 2, kDot, kDot);
}

void PageControl::draw(QPainter &painter, const QRectF &)
{
    if (pages_ == 0 || (hidesForSinglePage_ && pages_ == 1))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < pages_; ++i) {
        painter.setBrush(i == current_ ? currentTint_ : tint_);
        painter.drawEllipse(dotRect(i));
    }
}

} // namespace kit
