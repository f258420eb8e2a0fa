#include "toolkit/text/LocaleKVXUtilities.h"

namespace KVXUtilities {

QLocale motherLanguageLocale(int motherLanguageId, const QString &languageTagName)
{
    if (motherLanguageId == 33)
        return QLocale(QStringLiteral("uk"));
    if (motherLanguageId == 9)
        return QLocale(QStringLiteral("cs"));
    return QLocale(languageTagName);
}

QLocale englishLocale() { return QLocale(QStringLiteral("en")); }

} // namespace KVXUtilities
