#pragma once

#include "kit/text/Label.h"

#include <memory>

namespace kit {

class CountdownLabelDelegate;
class Timer;

// A label that counts down from a number of seconds on the kit clock and shows the time left, in
// its time format or in the text its delegate gives for each tick. The text changes each time the
// time left passes a whole second; at zero the count stops and the delegate is told. Main thread only.
class CountdownLabel : public Label
{
    Q_OBJECT
public:
    explicit CountdownLabel(const QRectF &frame = QRectF());
    ~CountdownLabel() override;

    // Not owned.
    CountdownLabelDelegate *delegate() const { return delegate_; }
    void setDelegate(CountdownLabelDelegate *delegate) { delegate_ = delegate; }

    // "HH", "mm" and "ss" (or "H", "m", "s" without padding) stand for the hours, minutes and
    // seconds left; anything else is shown as it is. "HH:mm:ss" unless set.
    QString timeFormat() const { return timeFormat_; }
    void setTimeFormat(const QString &format);

    // Counts from `seconds` (negative counts as 0) and shows it; a running count goes on from there.
    void setCountDownTime(double seconds);
    double countDownTime() const { return countDownTime_; }
    // Seconds left now.
    double remainingTime() const;

    // Starts or resumes the count; a count already at zero finishes on the next turn of the run loop.
    void start();
    // Stops the count where it is; start() resumes it.
    void pause();
    bool isCounting() const { return counting_; }

    // The time left in a time format (whole seconds, truncated).
    static QString formattedTime(const QString &format, double remaining);

private:
    void scheduleTick();
    void tick();
    void showRemaining(double remaining);

    CountdownLabelDelegate *delegate_ = nullptr;
    QString timeFormat_ = QStringLiteral("HH:mm:ss");
    double countDownTime_ = 0;
    // While paused: the seconds left; while counting: unused (the end time decides).
    double pausedRemaining_ = 0;
    // Clock time at which a running count reaches zero.
    double endTime_ = 0;
    bool counting_ = false;
    std::shared_ptr<Timer> timer_;
};

} // namespace kit
