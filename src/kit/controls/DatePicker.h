#pragma once

#include "kit/controls/Control.h"

#include <QDateTime>
#include <QLocale>

namespace kit {

// A time picker of spinning wheels (hours, minutes, and AM/PM where the locale uses a 12-hour
// clock) drawn by kit: drag a wheel and it snaps to the nearest value and sends value changed.
class DatePicker : public Control
{
    Q_OBJECT
public:
    // Only the time of day is picked here.
    enum class Mode { Time };
    static constexpr double kRowHeight = 36;
    static constexpr double kHeight = 216;

    explicit DatePicker(const QRectF &frame = QRectF());

    Mode datePickerMode() const { return Mode::Time; }
    // The day stays; the time snaps down to the minute interval.
    QDateTime date() const { return date_; }
    void setDate(const QDateTime &date, bool animated = false);
    // Minutes step by this (a divisor of 60; others are treated as 1).
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int interval);
    // Decides between a 24-hour and a 12-hour clock with AM/PM.
    QLocale locale() const { return locale_; }
    void setLocale(const QLocale &locale);
    bool uses24HourClock() const;

    // The wheel under a point (0 hours, 1 minutes, 2 AM/PM), or -1.
    int wheelAt(const QPointF &point) const;
    QRectF wheelRect(int wheel) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void draw(QPainter &painter, const QRectF &rect) override;

protected:
    bool beginTracking(Touch &touch) override;
    bool continueTracking(Touch &touch) override;
    void endTracking(Touch &touch) override;
    void cancelTracking() override;

private:
    int wheelCount() const { return uses24HourClock() ? 2 : 3; }
    // Values of a wheel and the index selected in it.
    int valueCount(int wheel) const;
    int selectedIndex(int wheel) const;
    QString labelFor(int wheel, int index) const;
    void selectIndex(int wheel, int index);

    QDateTime date_;
    int minuteInterval_ = 1;
    QLocale locale_;
    int trackingWheel_ = -1;
    double startY_ = 0;
    double dragOffset_ = 0;
};

} // namespace kit
