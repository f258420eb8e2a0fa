#include "kit/controls/CountdownLabel.h"

#include "kit/controls/CountdownLabelDelegate.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Timer.h"

#include <QPointer>
#include <cmath>

namespace kit {

namespace {

// Clock times are sums of doubles: a tick due at a whole second may read a hair below it, which
// truncation would turn into the second before.
constexpr double kEarly = 1e-7;

double snapped(double seconds)
{
    const double s = std::round(seconds * 1e6) / 1e6;
    return s > 0 ? s : 0;
}

} // namespace

CountdownLabel::CountdownLabel(const QRectF &frame) : Label(frame)
{
    showRemaining(0);
}

CountdownLabel::~CountdownLabel()
{
    if (timer_)
        timer_->invalidate();
}

void CountdownLabel::setTimeFormat(const QString &format)
{
    timeFormat_ = format;
    showRemaining(remainingTime());
}

void CountdownLabel::setCountDownTime(double seconds)
{
    countDownTime_ = std::max(seconds, 0.0);
    pausedRemaining_ = countDownTime_;
    endTime_ = Clock::shared().now() + countDownTime_;
    showRemaining(countDownTime_);
    if (counting_)
        scheduleTick();
}

double CountdownLabel::remainingTime() const
{
    return counting_ ? snapped(endTime_ - Clock::shared().now()) : pausedRemaining_;
}

void CountdownLabel::start()
{
    if (counting_)
        return;
    counting_ = true;
    endTime_ = Clock::shared().now() + pausedRemaining_;
    showRemaining(pausedRemaining_);
    scheduleTick();
}

void CountdownLabel::pause()
{
    if (!counting_)
        return;
    pausedRemaining_ = remainingTime();
    counting_ = false;
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

void CountdownLabel::scheduleTick()
{
    if (timer_)
        timer_->invalidate();
    const double remaining = remainingTime();
    // The next change of the shown text: when the time left passes the whole second below it.
    // Due times come from the end time, so they do not drift over a long count, and a hair early,
    // so a clock stopped exactly on the second already shows it.
    const double next = remaining > 0 ? std::ceil(remaining) - 1 : 0;
    const double delay = std::max(0.0, endTime_ - next - kEarly - Clock::shared().now());
    QPointer<CountdownLabel> self(this);
    timer_ = Timer::scheduledTimer(delay, false, [self] {
        if (self)
            self->tick();
    }, this);
}

void CountdownLabel::tick()
{
    timer_.reset();
    if (!counting_)
        return;
    const double remaining = remainingTime();
    showRemaining(remaining);
    if (remaining > 0) {
        scheduleTick();
        return;
    }
    counting_ = false;
    pausedRemaining_ = 0;
    if (delegate_)
        delegate_->countdownLabelDidFinish(*this);
}

void CountdownLabel::showRemaining(double remaining)
{
    QString text;
    if (delegate_)
        text = delegate_->countdownLabelTextForRemainingTime(*this, remaining);
    if (text.isNull())
        text = formattedTime(timeFormat_, remaining);
    setText(text);
}

QString CountdownLabel::formattedTime(const QString &format, double remaining)
{
    const qint64 s = qint64(snapped(remaining));
    const qint64 hours = s / 3600;
    const qint64 minutes = s / 60 - hours * 60;
    const qint64 seconds = s % 60;
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        qint64 value = -1;
        if (c == QLatin1Char('H'))
            value = hours;
        else if (c == QLatin1Char('m'))
            value = minutes;
        else if (c == QLatin1Char('s'))
            value = seconds;
        if (value < 0)
            out += QString(run, c);
        else
            out += QStringLiteral("%1").arg(value, int(std::min<qsizetype>(run, 2)), 10, QLatin1Char('0'));
        i += run;
    }
    return out;
}

} // namespace kit
