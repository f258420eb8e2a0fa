#pragma once

#include "kit/images/Image.h"
#include "kit/views/View.h"

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <memory>
#include <optional>

namespace kit {
class Timer;
}

// The app's drawn progress bar: a track, a flat, gradient or segmented fill, an overlay of step
// dividers or gradient tiles, and optionally the minutes spent in a category written in the fill.
// New values are reached by a timer in steps of 0.01 every 0.07 s. Owners set the properties
// first, then the progress. Main thread only.
class LDProgressView : public kit::View
{
    Q_OBJECT
public:
    // What is laid over the fill.
    enum OverlayType : unsigned { Dividers = 0, GradientTiles = 1, NoOverlay = 2 };

    explicit LDProgressView(const QRectF &frame = QRectF());
    ~LDProgressView() override;

    bool rounded() const { return rounded_; }
    void setRounded(bool rounded) { rounded_ = rounded; }
    bool segmented() const { return segmented_; }
    void setSegmented(bool segmented) { segmented_ = segmented; }

    // True starts the stripe motion (a 0.02 s timer moving `offset`), false or unset stops it.
    // Reading reports the last value set (true when never set) and changes nothing.
    bool animate() const { return animate_.value_or(true); }
    void setAnimate(std::optional<bool> animate);

    // Fill colour, and the colour the gradient fill and tiles are made from (white at 0.75 when unset).
    QColor color() const;
    void setColor(const std::optional<QColor> &color);

    // The value drawn now: mid-way while a new value is being reached.
    double progress() const { return progress_; }
    // Moves the drawn value to `progress` in steps (see the class comment); a running move stops first.
    void setProgress(double progress);
    // Stores the value at once without asking for a redraw: for use before the bar is first shown.
    void setProgressWithoutAnimation(double progress);

    // Track colour (black at 0.2 when unset). Reading it while unset on a rounded bar also rounds
    // the view's layer (4 points on phones, 8 on pads).
    QColor background();
    void setBackground(const std::optional<QColor> &background) { background_ = background; }

    // Unset draws a gradient fill with an inner shadow in the track; false a gradient fill alone.
    std::optional<bool> flat() const { return flat_; }
    void setFlat(std::optional<bool> flat) { flat_ = flat; }
    // Strokes the fill's outline in the clear colour: kept for owners that set it, draws nothing.
    bool showStroke() const { return showStroke_.value_or(true); }
    void setShowStroke(std::optional<bool> show) { showStroke_ = show; }
    // The minutes spent in `categoryId`, written at the fill's right end.
    bool showText() const { return showText_.value_or(true); }
    void setShowText(std::optional<bool> show) { showText_ = show; }
    bool showBackground() const { return showBackground_.value_or(true); }
    void setShowBackground(std::optional<bool> show) { showBackground_ = show; }
    // When set, an outline round the track.
    std::optional<double> outerStrokeWidth() const { return outerStrokeWidth_; }
    void setOuterStrokeWidth(std::optional<double> width) { outerStrokeWidth_ = width; }
    // When set, the fill area is the bar inset by this much on every side.
    std::optional<double> progressInset() const { return progressInset_; }
    void setProgressInset(std::optional<double> inset) { progressInset_ = inset; }
    // Corner radius of track, fill and overlay; half the frame's height when unset.
    double borderRadius() const;
    void setBorderRadius(std::optional<double> radius) { borderRadius_ = radius; }
    // Steps the bar is divided into: the spacing of the dividers and the number of segments.
    std::optional<int> stepNumber() const { return stepNumber_; }
    void setStepNumber(std::optional<int> steps) { stepNumber_ = steps; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }
    // An integer kept for the owner; never drawn.
    int value() const { return value_; }
    void setValue(int value) { value_ = value; }
    unsigned type() const { return type_; }
    void setType(unsigned type) { type_ = type; }
    // Colour of every second segment (the first colour when unset).
    std::optional<QColor> alternateColor() const { return alternateColor_; }
    void setAlternateColor(const std::optional<QColor> &color) { alternateColor_ = color; }
    // Where the first divider or tile starts; the stripe motion moves it.
    double offset() const { return offset_; }
    void setOffset(double offset) { offset_ = offset; }
    // The running stripe timer, or none.
    const std::shared_ptr<kit::Timer> &timer() const { return timer_; }
    // Width of a divider and of a tile: always 1 point, whatever was set.
    double stripeWidth();
    void setStripeWidth(double width) { stripeWidth_ = width; }
    // The cached tile; dropped by setColor so it is made again in the new colour.
    const kit::Image &gradientProgress() const { return gradientProgress_; }
    void setGradientProgress(const kit::Image &tile) { gradientProgress_ = tile; }
    // The running progress timer, or none.
    const std::shared_ptr<kit::Timer> &animationTimer() const { return animationTimer_; }
    double progressToAnimateTo() const { return progressToAnimateTo_; }
    void setProgressToAnimateTo(double target) { progressToAnimateTo_ = target; }
    QSizeF stripeSize() const { return stripeSize_; }
    void setStripeSize(const QSizeF &size) { stripeSize_ = size; }

    void draw(QPainter &painter, const QRectF &rect) override;

    // The drawing steps, each in the view's coordinates.
    void drawProgressBackground(QPainter &painter, const QRectF &rect);
    void drawOuterStroke(QPainter &painter, const QRectF &rect);
    void drawProgress(QPainter &painter, const QRectF &frame);
    void drawGradients(QPainter &painter, const QRectF &rect);
    void drawStripes(QPainter &painter, const QRectF &rect);
    void drawRightAlignedLabelInRect(QPainter &painter, const QRectF &rect);

    // The label's text in a label rect `width` points wide: the minutes spent in `categoryId` in the
    // current target language (rounded up), with the localised unit when there is room for it.
    QString timeLabelText(double width) const;
    static QString minutesText(double seconds, double width);

private:
    void stepProgress();
    void stepStripes();
    QPainterPath trackPath(const QRectF &rect) const;
    QPainterPath fillPath(const QRectF &fill) const;
    const kit::Image &gradientTile();

    bool rounded_ = true;
    bool segmented_ = false;
    std::optional<bool> animate_;
    std::optional<QColor> color_;
    double progress_ = 0;
    std::optional<QColor> background_;
    std::optional<bool> flat_;
    std::optional<bool> showStroke_;
    std::optional<bool> showText_;
    std::optional<bool> showBackground_;
    std::optional<double> outerStrokeWidth_;
    std::optional<double> progressInset_;
    std::optional<double> borderRadius_;
    std::optional<int> stepNumber_;
    int categoryId_ = 0;
    int value_ = 0;
    unsigned type_ = Dividers;
    std::optional<QColor> alternateColor_;
    double offset_ = 0;
    std::shared_ptr<kit::Timer> timer_;
    double stripeWidth_ = 1;
    kit::Image gradientProgress_;
    std::shared_ptr<kit::Timer> animationTimer_;
    double progressToAnimateTo_ = 0;
    QSizeF stripeSize_;
};
