#pragma once

#include "kit/views/View.h"

#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <memory>

namespace kit {

class DisplayLink;
class PanGestureRecognizer;
class ScrollViewDelegate;

// A view whose content (its subviews) is larger than itself and is moved by dragging: the content
// offset is the origin of the bounds. Releasing a drag decelerates on kit's clock, rubber-bands
// past the edges and springs back; with paging it comes to rest on a multiple of its size.
class ScrollView : public View
{
    Q_OBJECT
public:
    // Per millisecond, the share of velocity kept while decelerating.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;

    explicit ScrollView(const QRectF &frame = QRectF());
    ~ScrollView() override;

    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(const QSizeF &size);
    QPointF contentOffset() const { return bounds().topLeft(); }
    // Without animation the offset is set at once (and any motion stops); with it, the content
    // slides there in 0.3 s and the delegate hears didEndScrollingAnimation.
    void setContentOffset(const QPointF &offset, bool animated = false);
    // Room around the content; the offset may go to -top/-left and the content's end plus bottom/right.
    QMarginsF contentInset() const { return contentInset_; }
    void setContentInset(const QMarginsF &inset);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // A drag that starts along one axis stays on it.
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows);
    // Dark indicators for light content, white ones for dark content.
    enum class IndicatorStyle { Default, Black, White };
    IndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(IndicatorStyle style);
    // Shows the indicators for a moment (after a screen appears, to hint there is more).
    void flashScrollIndicators();
    // Whether an indicator is visible now (tests, drawing).
    bool isShowingScrollIndicators() const;

    // Not owned.
    ScrollViewDelegate *delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate *delegate) { delegate_ = delegate; }

    // Scrolls the least needed so the rect (content coordinates) is visible.
    void scrollRectToVisible(const QRectF &rect, bool animated);

    // A finger is down and has moved the content.
    bool isDragging() const { return dragging_; }
    // Moving on its own after a drag (deceleration, bounce or page landing).
    bool isDecelerating() const { return decelerating_; }
    // The pan that drags the content (for apps that coordinate it with other recognisers).
    PanGestureRecognizer *panGestureRecognizer() const { return pan_; }

    // The range the offset rests in: from -inset to content size plus inset minus the view size.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    void layoutSubviews() override;

protected:
    // Whether the current touch stopped a moving scroll (a tap that only stops it selects nothing).
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }
    // Called whenever the offset changes, before the delegate hears of it (table views place rows here).
    virtual void contentOffsetDidChange() {}

private:
    enum class Motion { None, Decelerate, Animate };
    struct Axis;

    void handlePan();
    // The steps of a drag: the pan begins, moves, and lets go (flung with its velocity or cancelled).
    void beginDrag();
    void followDrag();
    void releaseDrag(bool flung);
    QPointF releaseVelocity(bool flung) const;
    QPointF restingOffset(const QPointF &offset, const QPointF &projected, const QPointF &min, const QPointF &max) const;
    void endDrag(bool decelerate);
    void fingerDown();
    void applyOffset(const QPointF &offset);
    void startMotion(Motion motion);
    void stopMotion();
    void step();
    void finishMotion();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    QPointF clampOffset(const QPointF &offset) const;
    void updateIndicators();
    void hideIndicatorsLater();

    QSizeF contentSize_;
    QMarginsF contentInset_;
    ScrollViewDelegate *delegate_ = nullptr;
    PanGestureRecognizer *pan_ = nullptr;
    View *horizontalIndicator_ = nullptr;
    View *verticalIndicator_ = nullptr;
    std::shared_ptr<DisplayLink> link_;
    std::unique_ptr<Axis> axisX_;
    std::unique_ptr<Axis> axisY_;
    Motion motion_ = Motion::None;
    QPointF dragStartOffset_;
    QPointF animationFrom_;
    QPointF animationTo_;
    double motionStart_ = 0;
    int lockAxis_ = 0; // 0 none, 1 horizontal, 2 vertical
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
    bool directionalLock_ = false;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool indicatorsVisible_ = false;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::Default;
    bool touchStoppedScrolling_ = false;
    quint64 indicatorHideToken_ = 0;
    double decelerationRate_ = kDecelerationRateNormal;
};

} // namespace kit
