/*
 * Lays out a row of tab items, draws them and turns a touch into a selection. itemRect() supplies
 * the geometry for both draw() and touchesEnded(), so what is seen and what is hit stay the same.
 * Colours and the shadow are looked up while drawing: the bar's own value first, then the shared
 * appearance(), then a built-in default. The items are held as plain pointers, so the bar listens
 * for their destruction.
 */
#include "kit/screens/TabBar.h"

#include "kit/screens/TabBarDelegate.h"
#include "kit/screens/TabBarItem.h"
#include "kit/gestures/Touch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace kit {

namespace {
// A template image: its shape filled with one colour.
QImage tinted(const QImage &image, const QColor &colour)
{
    // SourceIn keeps the alpha already in the image and replaces its colour, so the copy needs a
    // format with an alpha channel.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    return out;
}

// Item widths on a wide bar: the items sit together in the middle, as on a pad.
constexpr double kWideItemWidth = 110;
} // namespace

TabBar::Appearance &TabBar::appearance()
{
    static Appearance look;
    return look;
}

TabBar::TabBar(const QRectF &frame) : View(frame) {}

void TabBar::setItems(const std::vector<TabBarItem *> &items)
{
    // Without this an item kept from the old list would end up with two destroyed handlers, and a
    // dropped one would still call back into the bar.
    for (TabBarItem *item : items_)
        if (item)
            disconnect(item, nullptr, this, nullptr);
    items_ = items;
    for (TabBarItem *item : items_) {
        if (!item->parent())
            item->setParent(this);
        item->bar_ = this;
        // By the time this signal comes the item is no longer a whole TabBarItem, so the handler
        // only compares its address.
        connect(item, &QObject::destroyed, this, [this, item] {
            items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
            if (selected_ == item)
                selected_ = nullptr;
            setNeedsDisplay();
        });
    }
    // The selection survives when its item is in the new list too; otherwise nothing is selected
    // until someone chooses.
    if (std::find(items_.begin(), items_.end(), selected_) == items_.end())
        selected_ = nullptr;
    setNeedsDisplay();
}

void TabBar::setSelectedItem(TabBarItem *item)
{
    // Null clears the selection, while an item that is not in this bar is ignored and leaves the
    // selection as it was.
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end())
        return;
    selected_ = item;
    setNeedsDisplay();
}

std::optional<QImage> TabBar::shadowImage() const { return shadowImage_ ? shadowImage_ : appearance().shadowImage; }

QColor TabBar::barTintColor() const
{
    return barTint_ ? *barTint_ : appearance().barTintColor.value_or(QColor(247, 247, 247));
}

QColor TabBar::tintColor() const { return tint_ ? *tint_ : appearance().tintColor.value_or(QColor(0, 122, 255)); }

QColor TabBar::unselectedItemTintColor() const
{
    return unselectedTint_ ? *unselectedTint_ : appearance().unselectedItemTintColor.value_or(QColor(146, 146, 146));
}

QRectF TabBar::itemRect(int index) const
{
    const int count = int(items_.size());
    if (index < 0 || index >= count)
        return QRectF();
    const double w = bounds().width();
    // With 4 items, a bar 400 wide gives cells of 100 from the left edge; one 1000 wide gives
    // min(250, 110) = 110 each, starting at (1000 - 440) / 2 = 280. The check above keeps the
    // count from being zero here.
    const double itemWidth = w > 500 ? std::min(w / count, kWideItemWidth) : w / count;
    const double left = (w - itemWidth * count) / 2;
    // The first item at the leading edge: the right one in a bar laid out right to left.
    const int place = isRightToLeft() ? count - 1 - index : index;
    return QRectF(left + itemWidth * place, 0, itemWidth, bounds().height());
}

void TabBar::draw(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, barTintColor());
    const std::optional<QImage> shadow = shadowImage();
    // Three cases: nothing set draws a half-point line, a real image is stretched across the width
    // just above the bar, and an empty image draws neither.
    if (!shadow) {
        painter.fillRect(QRectF(0, 0, rect.width(), 0.5), QColor(0, 0, 0, 76));
    } else if (!shadow->isNull()) {
        const QSizeF size = shadow->deviceIndependentSize();
        painter.drawImage(QRectF(0, -size.height(), rect.width(), size.height()), *shadow);
    }
    for (int i = 0; i < int(items_.size()); ++i) {
        TabBarItem *item = items_[size_t(i)];
        const bool selected = item == selected_;
        const QRectF cell = itemRect(i);
        QImage image = selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        // The mode must belong to the image that was picked: a selected item without a selected
        // image uses the normal image and its mode.
        const TabBarItem::ImageRenderingMode mode = selected && !item->selectedImage().isNull()
            ? item->selectedImageRenderingMode()
            : item->imageRenderingMode();
        if (!image.isNull()) {
            if (mode != TabBarItem::ImageRenderingMode::AlwaysOriginal)
                image = tinted(image, selected ? tintColor() : unselectedItemTintColor());
            const QSizeF size = image.deviceIndependentSize();
            // Without a title the image is centred. With one its bottom edge sits at 32, just
            // above the title line at 33, so an image 24 high starts at 8.
            const QRectF place(cell.center().x() - size.width() / 2, cell.top() + (item->title().isEmpty() ? (cell.height() - size.height()) / 2 : 32 - size.height()),
                               size.width(), size.height());
            painter.drawImage(place, image);
        }
        if (!item->title().isEmpty()) {
            const TabBarItem::State state = selected ? TabBarItem::State::Selected : TabBarItem::State::Normal;
            painter.setFont(item->resolvedTitleFont(state));
            painter.setPen(item->resolvedTitleColor(state, tintColor()));
            const QRectF line = QRectF(cell.left(), cell.top() + 33, cell.width(), 14).translated(item->titlePositionAdjustment());
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, item->title());
        }
    }
}

void TabBar::touchesEnded(Touch &touch)
{
    const QPointF at = touch.locationInView(this);
    for (int i = 0; i < int(items_.size()); ++i) {
        TabBarItem *item = items_[size_t(i)];
        if (itemRect(i).contains(at) && item->isEnabled()) {
            setSelectedItem(item);
            if (delegate_)
                delegate_->didSelectItem(this, item);
            // Leaving right after the delegate call matters, since the delegate may have changed
            // the items this loop walks.
            return;
        }
    }
}

} // namespace kit
