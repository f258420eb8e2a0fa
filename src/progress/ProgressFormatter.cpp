/*
 * Turns a number of seconds, a plain figure or a change with its total into a value text and a
 * unit text. Each static function fills a new formatter through the matching build method and
 * returns it by value. Each build method sets both texts, so building again leaves nothing of an
 * earlier figure.
 */
#include "progress/ProgressFormatter.h"

#include "store/MultiLang.h"

#include <cmath>

ProgressFormatter ProgressFormatter::progressWithSeconds(float seconds)
{
    ProgressFormatter formatter;
    formatter.buildWithSeconds(seconds);
    return formatter;
}

ProgressFormatter ProgressFormatter::progressWithRawValue(float value)
{
    ProgressFormatter formatter;
    formatter.buildWithRawValue(value);
    return formatter;
}

ProgressFormatter ProgressFormatter::progressWithRawDeltaValue(float delta, float total)
{
    ProgressFormatter formatter;
    formatter.buildWithRawDeltaValue(delta, total);
    return formatter;
}

void ProgressFormatter::buildWithSeconds(float seconds)
{
    const double minutes = double(seconds) / 60.0;
    qint64 hours = qint64(std::floor(minutes / 60.0));
    qint64 rest = qint64(std::ceil(std::fmod(minutes, 60.0)));
    // Rounding up can fill the hour: 3599 seconds are 59.98 minutes, so hours is 0 and rest 60.
    // The carry makes that "1:00" instead of 60 minutes.
    if (rest == 60) {
        ++hours;
        rest = 0;
    }
    if (hours < 1) {
        value_ = MultiLang::localizedNumber(rest);
        unit_ = MultiLang::localizedStringForCount(QStringLiteral("STATISTICS_MINUTES_COUNT"), rest);
    } else {
        value_ = MultiLang::localizedNumber(hours) + QLatin1Char(':') + MultiLang::localizedNumber(rest, 2);
        unit_ = MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_HOURS"));
    }
}

void ProgressFormatter::buildWithRawValue(float value)
{
    value_ = MultiLang::localizedNumber(qint64(std::ceil(double(value))));
    unit_.clear();
}

void ProgressFormatter::buildWithRawDeltaValue(float delta, float total)
{
    const qint64 change = qint64(std::ceil(double(delta)));
    const qint64 all = qint64(std::ceil(double(total)));
    // A change of 0.2 rounds up to 1 and gives "+1"; a change of 0 shows the total instead.
    value_ = change != 0 ? QStringLiteral("+") + MultiLang::localizedNumber(change) : MultiLang::localizedNumber(all);
    unit_.clear();
}
