#pragma once

#include "kit/controls/Control.h"

#include <QColor>
#include <QImage>
#include <QMap>

namespace kit {

// A value between a minimum and a maximum chosen by dragging a thumb along a track; the track left
// of the thumb takes the minimum tint (or image), the rest the maximum tint (or image).
class Slider : public Control
{
    Q_OBJECT
public:
    explicit Slider(const QRectF &frame = QRectF());
    ~Slider() override;

    double value() const { return value_; }
    // Clamped to the range; in code: no value-changed event.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double value);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double value);
    // While dragging: value changed on every move (true) or only when the finger lifts.
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    QColor minimumTrackTintColor() const { return minimumTint_; }
    void setMinimumTrackTintColor(const QColor &colour);
    QColor maximumTrackTintColor() const { return maximumTint_; }
    void setMaximumTrackTintColor(const QColor &colour);
    QColor thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const QColor &colour);

    // Track images are stretched between their end caps (half the image width each, less a pixel).
    void setMinimumTrackImage(const QImage &image);
    void setMaximumTrackImage(const QImage &image);
    QImage minimumTrackImage() const { return minimumImage_; }
    QImage maximumTrackImage() const { return maximumImage_; }
    // A thumb image per state; states without one use the normal one (or the drawn thumb).
    void setThumbImage(const QImage &image, State state = Normal);
    QImage thumbImage(State state = Normal) const;
    QImage currentThumbImage() const { return thumbImage(state()); }

    // Where the track and thumb are (own coordinates, where touches arrive too), from the leading
    // edge: a slider laid out right to left draws them mirrored.
    QRectF trackRect() const;
    // The track's rectangle for given bounds; override to change the track's height or inset.
    virtual QRectF trackRectForBounds(const QRectF &bounds) const;
    QRectF thumbRect() const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void draw(QPainter &painter, const QRectF &rect) override;

protected:
    bool beginTracking(Touch &touch) override;
    bool continueTracking(Touch &touch) override;
    void endTracking(Touch &touch) override;

private:
    QSizeF thumbSize() const;
    double valueAt(double x) const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    double grabOffset_ = 0;
    double valueAtTouchDown_ = 0;
    QColor minimumTint_ = QColor(0, 122, 255);
    QColor maximumTint_ = QColor(183, 183, 183);
    QColor thumbTint_ = Qt::white;
    QImage minimumImage_;
    QImage maximumImage_;
    QMap<unsigned, QImage> thumbImages_;
};

} // namespace kit
