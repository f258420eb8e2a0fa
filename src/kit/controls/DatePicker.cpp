/*
 * Lets the user pick a time on drum-like wheels: hours, minutes and, for 12-hour locales, the half
 * of the day. The selection lives only in date_; selectedIndex reads a wheel's row from it and
 * selectIndex writes one back. A drag merely shifts the drawn rows through dragOffset_, and
 * endTracking then rounds it to whole rows, updates date_ and sends ValueChanged if the date
 * differs.
 */
#include "kit/controls/DatePicker.h"

#include "kit/foundation/Clock.h"
#include "kit/gestures/Touch.h"

#include <QPainter>
#include <cmath>

namespace kit {

namespace {
int wrap(int value, int count)
{
    // In C++ the remainder keeps the sign of the value, hence the second step: for -1 of 24, -1 +
    // 24 = 23. The count must be positive.
    return ((value % count) + count) % count;
}
} // namespace

// The frame's height is ignored in favour of the fixed one, and a missing width becomes 320.
DatePicker::DatePicker(const QRectF &frame)
    : Control(QRectF(frame.topLeft(), QSizeF(frame.width() > 0 ? frame.width() : 320, kHeight)))
{
    setBackgroundColor(Qt::white);
    const QDateTime now = Clock::shared().currentDateTime();
    date_ = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

// Rounds the minutes down to the interval, so 10:44 at an interval of 15 becomes 10:30. It sends
// no event, and the second argument is ignored.
void DatePicker::setDate(const QDateTime &date, bool)
{
    const QTime t = date.time();
    const int minute = t.minute() - t.minute() % minuteInterval_;
    date_ = date;
    date_.setTime(QTime(t.hour(), minute));
    setNeedsDisplay();
}

void DatePicker::setMinuteInterval(int interval)
{
    // The interval must divide the hour evenly for the minute wheel to wrap without a gap; 7, for
    // example, falls back to 1.
    minuteInterval_ = (interval >= 1 && interval <= 30 && 60 % interval == 0) ? interval : 1;
    // Sets the current date again so that its minutes fit the new interval.
    setDate(date_);
}

void DatePicker::setLocale(const QLocale &locale)
{
    locale_ = locale;
    setNeedsDisplay();
}

bool DatePicker::uses24HourClock() const
{
    const QString format = locale_.timeFormat(QLocale::ShortFormat);
    // A short format such as "h:mm AP" holds the letter as its day-half marker, while "HH:mm" does
    // not.
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

int DatePicker::valueCount(int wheel) const
{
    switch (wheel) {
    case 0: return uses24HourClock() ? 24 : 12;
    case 1: return 60 / minuteInterval_;
    default: return 2;
    }
}

int DatePicker::selectedIndex(int wheel) const
{
    const QTime t = date_.time();
    switch (wheel) {
    // On the 12-hour wheel, midnight and noon both sit at index 0, which labelFor shows as 12.
    case 0: return uses24HourClock() ? t.hour() : t.hour() % 12;
    case 1: return t.minute() / minuteInterval_;
    default: return t.hour() >= 12 ? 1 : 0;
    }
}

QString DatePicker::labelFor(int wheel, int index) const
{
    switch (wheel) {
    case 0:
        if (uses24HourClock())
            return QString::number(index);
        return QString::number(index == 0 ? 12 : index);
    case 1: return QStringLiteral("%1").arg(index * minuteInterval_, 2, 10, QLatin1Char('0'));
    default: return index == 0 ? locale_.amText() : locale_.pmText();
    }
}

// Takes an index outside the wheel's range: hours and minutes wrap round, the day half is clamped.
// Only the time of date_ changes, so turning from 23 to 0 stays on the same day.
void DatePicker::selectIndex(int wheel, int index)
{
    QTime t = date_.time();
    int hour = t.hour();
    int minute = t.minute();
    switch (wheel) {
    case 0:
        index = wrap(index, valueCount(0));
        // The 12-hour wheel keeps the half of the day: from 15:00, index 11 gives 23:00, and one
        // row further wraps to 12:00.
        hour = uses24HourClock() ? index : index + (hour >= 12 ? 12 : 0);
        break;
    case 1: minute = wrap(index, valueCount(1)) * minuteInterval_; break;
    default: {
        const bool pm = std::clamp(index, 0, 1) == 1;
        // Keeps the clock reading and swaps the half: 15 becomes 3, and 3 becomes 15.
        hour = hour % 12 + (pm ? 12 : 0);
        break;
    }
    }
    date_.setTime(QTime(hour, minute));
}

QRectF DatePicker::wheelRect(int wheel) const
{
    const int n = wheelCount();
    if (wheel < 0 || wheel >= n)
        return QRectF();
    // The wheels sit together in the middle, as the platform's do.
    const double w = std::min(bounds().width() / n, 80.0);
    // With three wheels in a width of 320, each is capped at 80 and the group starts at 40.
    const double left = (bounds().width() - w * n) / 2;
    return QRectF(left + wheel * w, 0, w, bounds().height());
}

int DatePicker::wheelAt(const QPointF &point) const
{
    for (int i = 0; i < wheelCount(); ++i)
        if (wheelRect(i).contains(point))
            return i;
    return -1;
}

QSizeF DatePicker::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() > 0 ? size.width() : 320, kHeight);
}

bool DatePicker::beginTracking(Touch &touch)
{
    trackingWheel_ = wheelAt(touch.locationInView(this));
    startY_ = touch.locationInView(this).y();
    dragOffset_ = 0;
    // A touch beside the wheels returns false, so the other tracking hooks are not called for it.
    return trackingWheel_ >= 0;
}

bool DatePicker::continueTracking(Touch &touch)
{
    dragOffset_ = touch.locationInView(this).y() - startY_;
    setNeedsDisplay();
    return true;
}

void DatePicker::endTracking(Touch &touch)
{
    dragOffset_ = touch.locationInView(this).y() - startY_;
    const int wheel = trackingWheel_;
    trackingWheel_ = -1;
    // Dragging down brings earlier rows to the middle, hence the minus sign: two row heights down
    // gives -2.
    int steps = int(std::lround(-dragOffset_ / kRowHeight));
    dragOffset_ = 0;
    if (wheel < 0)
        return;
    // A tap on a row above or below the middle turns the wheel to it.
    if (steps == 0) {
        // The touch's starting point decides, so a press one row below the middle gives +1. A drag
        // of less than half a row lands here as well.
        const double fromMiddle = startY_ - bounds().height() / 2;
        if (std::abs(fromMiddle) > kRowHeight / 2)
            steps = int(std::lround(fromMiddle / kRowHeight));
    }
    const QDateTime before = date_;
    selectIndex(wheel, selectedIndex(wheel) + steps);
    setNeedsDisplay();
    // Turning the day-half wheel past its end, or a full round of another wheel, leaves the date
    // equal and sends nothing.
    if (date_ != before)
        sendActionsForControlEvents(ValueChanged);
}

// The drag never wrote to date_, so dropping the offset is enough to bring the old selection back.
void DatePicker::cancelTracking()
{
    trackingWheel_ = -1;
    dragOffset_ = 0;
    setNeedsDisplay();
}

void DatePicker::draw(QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const double middle = rect.height() / 2;
    // The selection band: hairlines above and below the middle row.
    painter.setPen(QPen(QColor(200, 199, 204), 0.5));
    painter.drawLine(QPointF(rect.left(), middle - kRowHeight / 2), QPointF(rect.right(), middle - kRowHeight / 2));
    painter.drawLine(QPointF(rect.left(), middle + kRowHeight / 2), QPointF(rect.right(), middle + kRowHeight / 2));
    QFont font;
    font.setPixelSize(23);
    painter.setFont(font);
    for (int wheel = 0; wheel < wheelCount(); ++wheel) {
        const QRectF column = wheelRect(wheel);
        const int count = valueCount(wheel);
        const int selected = selectedIndex(wheel);
        const double offset = wheel == trackingWheel_ ? dragOffset_ : 0;
        // The day-half wheel has just two rows and must not repeat them round the drum.
        const bool wraps = wheel != 2;
        for (int k = -4; k <= 4; ++k) {
            const int index = wraps ? wrap(selected + k, count) : selected + k;
            if (index < 0 || index >= count)
                continue;
            const double y = middle + k * kRowHeight + offset;
            // Runs from 0 at the middle to 1 at the edge. Halfway out the cosine is about 0.71,
            // which sets both the row's height and its opacity.
            const double distance = std::abs(y - middle) / (rect.height() / 2);
            if (distance >= 1)
                continue;
            // Rows lean away and fade towards the top and bottom, like a drum.
            const double squash = std::cos(distance * M_PI / 2);
            QColor colour = std::abs(y - middle) < kRowHeight / 2 ? QColor(Qt::black) : QColor(150, 150, 150);
            colour.setAlphaF(float(std::max(0.15, squash)));
            painter.setPen(colour);
            painter.save();
            // Moving the origin to the row's centre makes the scaling squash the text about its
            // own middle line.
            painter.translate(column.center().x(), y);
            painter.scale(1, std::max(0.2, squash));
            // Hours lean right and the day half leans left, so both stand close to the centred
            // minutes.
            const Qt::Alignment align = wheel == 0 ? (Qt::AlignRight | Qt::AlignVCenter)
                                                   : (wheel == 1 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            const QRectF box(-column.width() / 2 + 8, -kRowHeight / 2, column.width() - 16, kRowHeight);
            painter.drawText(box, align, labelFor(wheel, index));
            painter.restore();
        }
    }
}

} // namespace kit
