#include "kit/foundation/DateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace kit {
namespace {

icu::UnicodeString toIcu(const QString &text)
{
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
    return U_FAILURE(status) ? icu::Locale::getRoot() : icuLocale;
}

} // namespace

DateFormatter::DateFormatter() : locale_(QLocale::system()), timeZone_(QTimeZone::systemTimeZone()) {}

QString DateFormatter::dateFormatFromTemplate(const QString &dateTemplate, const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(toIcu(locale), status));
    if (U_FAILURE(status) || !generator)
        return dateTemplate;
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(dateTemplate), status);
    return U_FAILURE(status) ? dateTemplate : fromIcu(pattern);
}

QString DateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(toIcu(dateFormat_), toIcu(locale_), status);
    if (U_FAILURE(status))
        return QString();
    format.adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(timeZone_.id()))));
    icu::UnicodeString out;
    format.format(UDate(date.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

} // namespace kit
