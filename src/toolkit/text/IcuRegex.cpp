/*
 * Compiles a pattern once and searches or replaces with it. Each call makes its own matcher, so no
 * match state passes between calls or threads. Failures are not thrown: a bad pattern is logged
 * and leaves pattern_ null, after which find gives false and replaceAll returns the text
 * unchanged.
 */
#include "toolkit/text/IcuRegex.h"

#include <QDebug>
#include <unicode/regex.h>

namespace {
// The alias owns nothing: the QString must outlive it and stay unmodified meanwhile.
icu::UnicodeString aliasOf(const QString &text)
{
    // Read-only alias: ICU reads the QString's UTF-16 buffer in place.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()));
}
} // namespace

IcuRegex::IcuRegex(const QString &pattern, Option option)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    pattern_.reset(icu::RegexPattern::compile(aliasOf(pattern), option == CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status)) {
        qWarning("IcuRegex: cannot compile \"%s\": %s", qPrintable(pattern), u_errorName(status));
        pattern_.reset();
    }
}

IcuRegex::~IcuRegex() = default;

bool IcuRegex::find(const QString &text) const
{
    if (!pattern_)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasOf(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacement) const
{
    if (!pattern_ || text.isEmpty())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to this string, so it must live until the replacing is done.
    const icu::UnicodeString input = aliasOf(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString result = matcher->replaceAll(aliasOf(replacement), status);
    if (U_FAILURE(status))
        return text;
    // Copies the characters out, since the buffer goes with result.
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}
