#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>

namespace kit {

// Formats dates with a pattern of the platform's date symbols ("EEEE", "dd", "d MMMM y"), in a
// locale and a time zone; patterns for a locale come from a template of the fields wanted.
// The defaults are the system locale and time zone. Not shared between threads. Building the
// underlying formatters and pattern generator takes a while: the formatters of the patterns used
// are kept until the locale or zone changes, and the patterns found for a template are remembered.
class DateFormatter
{
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter &other);
    DateFormatter &operator=(const DateFormatter &other);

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
    struct Formatter;

    QLocale locale_;
    QTimeZone timeZone_;
    QString dateFormat_;
    // The formatters made so far, with the locale and zone they were made for.
    mutable std::unique_ptr<Formatter> formatter_;
};

} // namespace kit
