#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace kit {

// Formats dates with a pattern of the platform's date symbols ("EEEE", "dd", "d MMMM y"), in a
// locale and a time zone; patterns for a locale come from a template of the fields wanted.
// The defaults are the system locale and time zone. Not shared between threads.
class DateFormatter
{
public:
    DateFormatter();

    // The locale's own pattern for the fields of `dateTemplate` ("EEEE" gives "EEEE" in English,
    // "MMMMd" gives "MMMM d" in English and "d MMMM" in French).
    static QString dateFormatFromTemplate(const QString &dateTemplate, const QLocale &locale);

    QLocale locale() const { return locale_; }
    void setLocale(const QLocale &locale) { locale_ = locale; }
    QTimeZone timeZone() const { return timeZone_; }
    void setTimeZone(const QTimeZone &timeZone) { timeZone_ = timeZone; }
    QString dateFormat() const { return dateFormat_; }
    void setDateFormat(const QString &format) { dateFormat_ = format; }

    // An empty string for an invalid date.
    QString stringFromDate(const QDateTime &date) const;

private:
    QLocale locale_;
    QTimeZone timeZone_;
    QString dateFormat_;
};

} // namespace kit
