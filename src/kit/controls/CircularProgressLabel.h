#pragma once

#include "kit/animation/TimingFunction.h"
#include "kit/text/Label.h"

#include <QColor>
#include <functional>
#include <memory>

namespace kit {

class ValueTween;

// A label inside a ring: a track circle and a progress arc (from the top, clockwise) of their own
// widths and colours, with round ends. The progress moves at once or in an animation with a timing
// curve, a duration and a delay; the text callback hears every change of the drawn progress so
// the text can follow the ring frame by frame.
class CircularProgressLabel : public Label
{
    Q_OBJECT
public:
    using TextCallback = std::function<void(CircularProgressLabel &)>;
    using Completion = std::function<void()>;

    explicit CircularProgressLabel(const QRectF &frame = QRectF());
    ~CircularProgressLabel() override;

    // The progress drawn now (mid-way while animating), 0..1.
    double progress() const { return progress_; }
    // The progress an animation under way is heading to (else the drawn one).
    double targetProgress() const;
    bool animating() const;

    // Clamped to 0..1; stops an animation under way (its completion is not called).
    void setProgress(double progress);
    // Animates from the drawn progress to the target (clamped) with the label's timing curve and
    // duration, after `delay` seconds; the completion runs when the drawn progress arrives.
    void setProgressAnimated(double progress, Completion completion = {});
    void setProgressAnimated(double progress, double duration, double delay, Completion completion = {});

    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds) { duration_ = seconds; }
    const TimingFunction &timingFunction() const { return timing_; }
    void setTimingFunction(const TimingFunction &timing) { timing_ = timing; }

    double trackWidth() const { return trackWidth_; }
    void setTrackWidth(double width);
    double progressWidth() const { return progressWidth_; }
    void setProgressWidth(double width);
    QColor trackColor() const { return trackColor_; }
    void setTrackColor(const QColor &colour);
    QColor progressColor() const { return progressColor_; }
    void setProgressColor(const QColor &colour);

    // Called with the label whenever the drawn progress changes (also once when it is installed).
    void setTextCallback(TextCallback callback);

    void draw(QPainter &painter, const QRectF &rect) override;

private:
    void drawnProgressChanged(double progress);

    double progress_ = 0;
    double duration_ = 0.6;
    TimingFunction timing_ = TimingFunction::named(TimingFunction::Name::EaseInEaseOut);
    double trackWidth_ = 5;
    double progressWidth_ = 5;
    QColor trackColor_ = QColor(0, 0, 0, 51);
    QColor progressColor_ = QColor(0, 122, 255);
    TextCallback textCallback_;
    std::unique_ptr<ValueTween> tween_;
};

} // namespace kit
