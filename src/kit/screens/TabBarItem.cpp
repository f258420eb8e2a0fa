/*
 * Holds the look of one tab and asks its bar to redraw when the title, an image or a title
 * attribute changes. Title colour and font are worked out on request, with the item's own
 * attributes taking precedence over the shared appearance().
 */
#include "kit/screens/TabBarItem.h"

#include "kit/screens/TabBar.h"

namespace kit {

TabBarItem::Appearance &TabBarItem::appearance()
{
    static Appearance look;
    return look;
}

TabBarItem::TabBarItem(const QString &title, const QImage &image, const QImage &selectedImage)
    : title_(title), image_(image), selectedImage_(selectedImage)
{
}

void TabBarItem::changed()
{
    // TabBar::setItems() fills this pointer in, so an item can be set up before it belongs to a
    // bar.
    if (bar_)
        bar_->setNeedsDisplay();
}

void TabBarItem::setTitle(const QString &title)
{
    title_ = title;
    changed();
}

void TabBarItem::setImage(const QImage &image, ImageRenderingMode mode)
{
    image_ = image;
    imageMode_ = mode;
    changed();
}

void TabBarItem::setSelectedImage(const QImage &image, ImageRenderingMode mode)
{
    selectedImage_ = image;
    selectedMode_ = mode;
    changed();
}

void TabBarItem::setTitlePositionAdjustment(const QPointF &offset)
{
    titleOffset_ = offset;
    changed();
}

void TabBarItem::setTitleTextAttributes(const TextAttributes &attributes, State state)
{
    (state == State::Normal ? normal_ : selected_) = attributes;
    changed();
}

QColor TabBarItem::resolvedTitleColor(State state, const QColor &tint) const
{
    const Appearance &look = appearance();
    if (state == State::Selected) {
        if (selected_.color)
            return *selected_.color;
        if (look.selected.color)
            return *look.selected.color;
        // The normal colour is not consulted for a selected title; the bar's tint takes its place.
        return tint;
    }
    if (normal_.color)
        return *normal_.color;
    if (look.normal.color)
        return *look.normal.color;
    return QColor(146, 146, 146);
}

QFont TabBarItem::resolvedTitleFont(State state) const
{
    const Appearance &look = appearance();
    if (state == State::Selected) {
        if (selected_.font)
            return *selected_.font;
        if (look.selected.font)
            return *look.selected.font;
    }
    // A selected title with no selected font falls through to here, so setting just a normal font
    // changes both states. With none set, the size is 10 pixels.
    if (normal_.font)
        return *normal_.font;
    if (look.normal.font)
        return *look.normal.font;
    QFont font;
    font.setPixelSize(10);
    return font;
}

} // namespace kit
