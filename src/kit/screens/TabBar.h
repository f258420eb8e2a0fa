#pragma once

#include "kit/views/View.h"

#include <QImage>
#include <optional>
#include <vector>

namespace kit {

class TabBarDelegate;
class TabBarItem;

// The bar of tabs along the bottom of a screen: items side by side, one selected; a tap selects an
// item and tells the delegate. A thin line along its top edge is its shadow image unless an
// (empty) shadow image is set.
class TabBar : public View
{
    Q_OBJECT
public:
    static constexpr double height = 49;

    // The app-wide look of every tab bar (set once at start-up).
    struct Appearance
    {
        std::optional<QImage> shadowImage; // an empty QImage: no line at all
        std::optional<QColor> barTintColor;
        std::optional<QColor> tintColor;
        std::optional<QColor> unselectedItemTintColor;
    };
    static Appearance &appearance();

    explicit TabBar(const QRectF &frame = QRectF());

    // Items without a QObject parent become the bar's.
    void setItems(const std::vector<TabBarItem *> &items);
    const std::vector<TabBarItem *> &items() const { return items_; }
    TabBarItem *selectedItem() const { return selected_; }
    // Selects without telling the delegate (as setting the selected item does on the platform).
    void setSelectedItem(TabBarItem *item);
    TabBarDelegate *delegate() const { return delegate_; }
    void setDelegate(TabBarDelegate *delegate) { delegate_ = delegate; }

    std::optional<QImage> shadowImage() const;
    void setShadowImage(const QImage &image) { shadowImage_ = image; setNeedsDisplay(); }
    QColor barTintColor() const;
    void setBarTintColor(const QColor &colour) { barTint_ = colour; setNeedsDisplay(); }
    QColor tintColor() const;
    void setTintColor(const QColor &colour) { tint_ = colour; setNeedsDisplay(); }
    QColor unselectedItemTintColor() const;
    void setUnselectedItemTintColor(const QColor &colour) { unselectedTint_ = colour; setNeedsDisplay(); }

    // Where item i is drawn (its touch area), in the bar's coordinates.
    QRectF itemRect(int index) const;

    void draw(QPainter &painter, const QRectF &rect) override;
    // Draws its items from the leading edge itself; its coordinates are its drawing's.
    bool mirrorsSubviews() const override { return false; }
    void touchesEnded(Touch &touch) override;

private:
    std::vector<TabBarItem *> items_;
    TabBarItem *selected_ = nullptr;
    TabBarDelegate *delegate_ = nullptr;
    std::optional<QImage> shadowImage_;
    std::optional<QColor> barTint_;
    std::optional<QColor> tint_;
    std::optional<QColor> unselectedTint_;
};

} // namespace kit
