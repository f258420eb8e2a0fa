#pragma once

#include "kit/controls/Control.h"

#include <QColor>
#include <QStringList>

namespace kit {

// A row of titled segments of which one is selected; touching up inside another segment selects
// it and sends value changed.
class SegmentedControl : public Control
{
    Q_OBJECT
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList &titles = {}, const QRectF &frame = QRectF());

    int numberOfSegments() const { return int(titles_.size()); }
    void insertSegmentWithTitle(const QString &title, int segment, bool animated = false);
    void removeSegmentAtIndex(int segment, bool animated = false);
    void removeAllSegments();
    QString titleForSegmentAtIndex(int segment) const { return titles_.value(segment); }
    void setTitle(const QString &title, int segment);
    // kNoSegment for none; in code: no value-changed event.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int segment);
    // Outline, dividers, selected fill and unselected titles.
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &colour);

    // The segment under a point (own coordinates), or kNoSegment.
    int segmentAt(const QPointF &point) const;
    QRectF segmentRect(int segment) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void draw(QPainter &painter, const QRectF &rect) override;
    // Draws its segments from the leading edge itself; its coordinates are its drawing's.
    bool mirrorsSubviews() const override { return false; }

protected:
    bool beginTracking(Touch &touch) override;
    bool continueTracking(Touch &touch) override;
    void endTracking(Touch &touch) override;
    void cancelTracking() override;

private:
    QStringList titles_;
    int selected_ = kNoSegment;
    int pressed_ = kNoSegment;
    QColor tint_ = QColor(0, 122, 255);
};

} // namespace kit
