/*
 * Picks the locales of languages and fits texts to a locale's grammar, leaving plural rules and
 * language names to ICU. Callers pass a QLocale, whose name is turned into an ICU locale for each
 * call.
 */
#include "toolkit/text/LocaleKVXUtilities.h"

#include <unicode/fieldpos.h>
#include <unicode/locid.h>
#include <unicode/plurfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace KVXUtilities {

QLocale motherLanguageLocale(int motherLanguageId, const QString &languageTagName)
{
    // The id is looked at first, so for these two languages the tag passed in has no effect.
    if (motherLanguageId == 33)
        return QLocale(QStringLiteral("uk"));
    if (motherLanguageId == 9)
        return QLocale(QStringLiteral("cs"));
    return QLocale(languageTagName);
}

QLocale englishLocale() { return QLocale(QStringLiteral("en")); }

QString pluralText(const QString &pattern, qint64 count, const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::PluralFormat format(icu::Locale(locale.name().toUtf8().constData()),
                                   icu::UnicodeString(reinterpret_cast<const char16_t *>(pattern.constData()), int32_t(pattern.size())), status);
    if (U_FAILURE(status))
        return pattern;
    icu::UnicodeString text;
    icu::FieldPosition position;
    // A double holds whole counts exactly up to 2^53.
    format.format(double(count), text, position, status);
    if (U_FAILURE(status))
        return pattern;
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString languageNameInSentence(const QString &name, const QLocale &locale)
{
    if (name.isEmpty())
        return name;
    const icu::Locale own(locale.name().toUtf8().constData());
    icu::UnicodeString ownName;
    own.getDisplayLanguage(own, ownName);
    // For Spanish, ICU gives "español", which starts in lower case, so "Español" is lowered; for
    // English it gives "English", and the name stays.
    if (ownName.isEmpty() || !u_islower(ownName.char32At(0)))
        return name;
    return name.left(1).toLower() + name.mid(1);
}

} // namespace KVXUtilities
