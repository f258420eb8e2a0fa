#pragma once

#include "kit/views/View.h"

#include <QColor>

namespace kit {

// A thin bar that fills from the leading edge as work progresses (0 to 1).
class ProgressView : public View
{
    Q_OBJECT
public:
    enum class Style { Default, Bar };
    static constexpr double kHeight = 2;
    static constexpr double kAnimationDuration = 0.25;

    explicit ProgressView(Style style = Style::Default, const QRectF &frame = QRectF());
    ~ProgressView() override;

    Style progressViewStyle() const { return style_; }
    double progress() const { return progress_; }
    // Clamped to 0..1; animated, the bar grows to it in a view animation.
    void setProgress(double progress, bool animated = false);
    // The fill shown now (mid-way while animating).
    double displayedProgress() const;
    QColor progressTintColor() const { return tint_; }
    void setProgressTintColor(const QColor &colour);
    QColor trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const QColor &colour);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

private:
    QRectF fillFrame() const;

    Style style_;
    double progress_ = 0;
    QColor tint_ = QColor(0, 122, 255);
    QColor trackTint_;
    View *fill_ = nullptr;
};

} // namespace kit
