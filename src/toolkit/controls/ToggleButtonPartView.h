#pragma once

#include "kit/views/View.h"

// One of the two round parts of a ToggleButton: it remembers its frame, corner radius and alpha in
// front and behind, and moves between the two roles with an animation.
class ToggleButtonPartView : public kit::View
{
    Q_OBJECT
public:
    // A part of type 0 (left, starts in front) or 1 (right, starts behind).
    ToggleButtonPartView(int type, const QRectF &frame);
    explicit ToggleButtonPartView(const QRectF &frame = QRectF());

    // Moves the part to its other role over toggleDuration().
    void toggle();
    // Takes both roles' frames and corner radii from this part and the other one.
    void setTarget(ToggleButtonPartView *other);
    // Fades the alpha to the role's over toggleDuration() and stores the flag.
    void setIsInForeground(bool inForeground);
    // Sets the frame and keeps the content (first subview, and its subviews) the part's size, so
    // the content grows and shrinks with the part when the frame is animated.
    void setFrame(const QRectF &frame);

    bool isInForeground() const { return isInForeground_; }
    bool isAnimating() const { return isAnimating_; }
    void setIsAnimating(bool animating) { isAnimating_ = animating; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    double foregroundAlpha() const { return foregroundAlpha_; }
    void setForegroundAlpha(double alpha) { foregroundAlpha_ = alpha; }
    double backgroundAlpha() const { return backgroundAlpha_; }
    void setBackgroundAlpha(double alpha) { backgroundAlpha_ = alpha; }
    double foregroundCornerRadius() const { return foregroundCornerRadius_; }
    void setForegroundCornerRadius(double radius) { foregroundCornerRadius_ = radius; }
    double backgroundCornerRadius() const { return backgroundCornerRadius_; }
    void setBackgroundCornerRadius(double radius) { backgroundCornerRadius_ = radius; }
    double toggleDuration() const { return toggleDuration_; }
    void setToggleDuration(double seconds) { toggleDuration_ = seconds; }
    QRectF foregroundFrame() const { return foregroundFrame_; }
    void setForegroundFrame(const QRectF &frame) { foregroundFrame_ = frame; }
    QRectF backgroundFrame() const { return backgroundFrame_; }
    void setBackgroundFrame(const QRectF &frame) { backgroundFrame_ = frame; }

    void layoutSubviews() override;

    // The key under which a toggle's corner-radius animation is kept on the layer.
    static constexpr const char *kCornerRadiusAnimationKey = "setCornerRadius:";

private:
    void setUp();

    bool isInForeground_ = false;
    bool isAnimating_ = false;
    int type_ = 0;
    double foregroundAlpha_ = 1;
    double backgroundAlpha_ = 0.5;
    double foregroundCornerRadius_ = 0;
    double backgroundCornerRadius_ = 0;
    double toggleDuration_ = 0.5;
    QRectF foregroundFrame_;
    QRectF backgroundFrame_;
    // Only the latest toggle's frame animation clears isAnimating when it ends.
    quint64 toggleGeneration_ = 0;
};
