#pragma once

#include "kit/controls/Control.h"

#include <QColor>

namespace kit {

// A row of dots, one per page, the current one brighter; it only shows where a pager is.
class PageControl : public Control
{
    Q_OBJECT
public:
    explicit PageControl(const QRectF &frame = QRectF());

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    // Clamped to the pages.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    QColor pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const QColor &colour);
    QColor currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const QColor &colour);

    // The size the dots of `pages` need.
    static QSizeF sizeForNumberOfPages(int pages);
    // Where a page's dot is drawn (own coordinates).
    QRectF dotRect(int page) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void draw(QPainter &painter, const QRectF &rect) override;
    // Draws its dots from the leading edge itself; its coordinates are its drawing's.
    bool mirrorsSubviews() const override { return false; }

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    QColor tint_ = QColor(255, 255, 255, 90);
    QColor currentTint_ = Qt::white;
};

} // namespace kit
