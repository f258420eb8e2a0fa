/*
 * Turns dates into text through ICU, keeping the costly objects for reuse. Patterns found from
 * templates sit in one process-wide table behind a mutex, while each formatter object holds its
 * own ICU formatters and builds them on the first stringFromDate() that needs them. The setters
 * only store values, so a changed locale or zone is noticed at the next formatting call. When ICU
 * fails, a template comes back unchanged and a date becomes an empty string.
 */
#include "kit/foundation/DateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <memory>

namespace kit {
namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // QString and UnicodeString both hold UTF-16, so the units pass over unconverted; the lengths
    // count code units, not characters.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale toIcu(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // A locale ICU can't parse falls back to the root locale, so callers always get a usable one.
    return U_FAILURE(status) ? icu::Locale::getRoot() : icuLocale;
}

} // namespace

// The formatters made for the locale and zone, one per pattern used (screens switch between a few).
struct DateFormatter::Formatter
{
    QLocale locale;
    QTimeZone timeZone;
    std::map<QString, std::unique_ptr<icu::SimpleDateFormat>> byPattern;
};

DateFormatter::DateFormatter() : locale_(QLocale::system()), timeZone_(QTimeZone::systemTimeZone()) {}
DateFormatter::~DateFormatter() = default;

// The cached formatters are left out: the copy builds its own on first use, so no ICU formatter is
// shared by two objects.
DateFormatter::DateFormatter(const DateFormatter &other)
    : locale_(other.locale_), timeZone_(other.timeZone_), dateFormat_(other.dateFormat_)
{
}

DateFormatter &DateFormatter::operator=(const DateFormatter &other)
{
    locale_ = other.locale_;
    timeZone_ = other.timeZone_;
    dateFormat_ = other.dateFormat_;
    formatter_.reset();
    return *this;
}

QString DateFormatter::dateFormatFromTemplate(const QString &dateTemplate, const QLocale &locale)
{
    // Screens ask for the same few templates on every refresh.
    static QMutex mutex;
    static QHash<QString, QString> patterns;
    // A language tag holds no newline, so two different locale and template pairs can't run
    // together into one key.
    const QString key = locale.bcp47Name() + QLatin1Char('\n') + dateTemplate;
    {
        // The lock covers only the lookup. Two threads may both miss and build the same pattern;
        // the second insert then just replaces an equal value.
        QMutexLocker lock(&mutex);
        const auto found = patterns.constFind(key);
        if (found != patterns.constEnd())
            return *found;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(toIcu(locale), status));
    // Failures return before the insert, so they aren't remembered and the next call tries again.
    if (U_FAILURE(status) || !generator)
        return dateTemplate;
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(dateTemplate), status);
    if (U_FAILURE(status))
        return dateTemplate;
    const QString result = fromIcu(pattern);
    QMutexLocker lock(&mutex);
    patterns.insert(key, result);
    return result;
}

QString DateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    if (!formatter_ || formatter_->locale != locale_ || formatter_->timeZone != timeZone_)
        formatter_.reset(new Formatter{locale_, timeZone_, {}});
    // A new pattern gets an empty slot here, filled below once ICU has accepted it.
    std::unique_ptr<icu::SimpleDateFormat> &format = formatter_->byPattern[dateFormat_];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(toIcu(dateFormat_), toIcu(locale_), status);
        if (U_FAILURE(status)) {
            // Takes the empty slot out again. This leaves `format` dangling, so the function must
            // return without touching it.
            formatter_->byPattern.erase(dateFormat_);
            return QString();
        }
        // The formatter takes ownership of the zone object.
        made->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(timeZone_.id()))));
        format = std::move(made);
    }
    icu::UnicodeString out;
    // Both sides count milliseconds since the epoch, so only the instant matters: the text is in
    // timeZone_, whatever zone `date` carries.
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

} // namespace kit
