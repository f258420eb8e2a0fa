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

// The text a count takes in a plural pattern, by the plural rules of the locale's language. The
// pattern is ICU's plural syntax: "one{day} other{days}" gives "day" for 1 and "days" for 2 in
// English; Arabic also knows zero, two, few and many, Japanese only other; "=N{...}" matches one
// exact count and "#" stands for the count. A pattern that does not parse (one without "other")
// gives itself back, so the fault shows where it is used. Safe from any thread.
QString pluralText(const QString &pattern, qint64 count, const QLocale &locale);

// A language's name as it stands inside a sentence of the locale's language. The names in the
// texts are written for lists and titles ("Español"); languages that write language names in lower
// case within a sentence (Spanish, French, Italian, ...) get the first letter lowered ("Escribe en
// español"), the others (English, German, the scripts without case) keep the name as it is. ICU's
// name of the locale's own language tells which kind the locale's language is.
QString languageNameInSentence(const QString &name, const QLocale &locale);

} // namespace KVXUtilities
