#pragma once

#include <QLocale>
#include <QString>

// The locales of the app's languages.
namespace KVXUtilities {

// The locale of a mother language, named by its language tag, except the two tags that are no
// locale codes: language 33 ("ua") is "uk" and language 9 ("cz") is "cs". The current mother
// language's id and tag come from the languages table.
QLocale motherLanguageLocale(int motherLanguageId, const QString &languageTagName);
QLocale englishLocale();

} // namespace KVXUtilities
