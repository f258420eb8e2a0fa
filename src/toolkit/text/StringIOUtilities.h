#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

// Text helpers every subsystem uses: normalisation of texts for comparison, the word tokens of
// the exercises, characters, search, JSON and the app's folders. Stateless; safe on any thread.
namespace IOUtilities {

// An ASCII letter or digit: what stripping keeps besides white space.
inline bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// In place. "Any-Latin; Latin-ASCII; Any-Lower": any script to plain lower-case ASCII.
void transliterate(QString &text);
// Runs of anything but ASCII letters, digits and white space become one blank; then trim, lower case.
void strip(QString &text);
// Leading and trailing white space removed, inner runs of white space made one blank.
void trim(QString &text);
// Every U+0020 removed.
void stripSpaces(QString &text);
// ASCII letters, digits and white space removed, then trim: punctuation and other scripts stay.
void stripAlphanumerics(QString &text);
// ASCII letters and white space removed, then trim.
void stripAlphabetics(QString &text);
// Every "'" doubled, for SQL literals.
void escapeSingleQuotes(QString &text);

QString getTransliteratedCopy(const QString &text);
QString getStrippedCopy(const QString &text);
QString getTrimmedCopy(const QString &text);
QString getStrippedSpacesCopy(const QString &text);
QString getStrippedAlphanumericsCopy(const QString &text);
QString getEscapedSingleQuotesCopy(const QString &text);
// For a bound LIKE pattern with ESCAPE '\': "%", "_" and "\" in the text match only themselves.
QString getEscapedLikeCopy(const QString &text);

// Length 0 (white space counts as content).
bool isEmpty(const QString &text);
// Literal, case-sensitive. An empty text is never found, as on the platform.
bool containsString(const QString &text, const QString &other);
// Ignoring case and diacritics ("e" is found in "É"). An empty text is never found.
bool containsStringInsensitive(const QString &text, const QString &other);
// The form containsStringInsensitive compares: without diacritics, case-folded. A list searched
// many times can be folded once; a literal contains() on the folded forms then answers the same.
QString foldedForSearch(const QString &text);

// The word tokens of the exercises: getWordsWithPunctuation(text, false).
QStringList getWords(const QString &text);
// Splits a sentence into the tokens of the word exercises: words (Chinese and Japanese segmented),
// with their lead-in marks, hyphenated compounds joined, and, when asked, the punctuation after
// each word ("¿Qué tal?" gives "¿Qué" and "tal?").
QStringList getWordsWithPunctuation(const QString &text, bool withPunctuation);
// The composed character sequences of the text, in order.
QStringList getCharacters(const QString &text);
// A text made of the code points written in hexadecimal in the receiver ("1F600 0x1F44D"), read
// up to the first thing that is not such a number.
QString getEmoji(const QString &text);

// Compact UTF-8 JSON of a map or list, or a null string for anything JSON cannot hold.
QString stringJSONForObject(const QVariant &object);
// The map or list a JSON text holds, or an invalid QVariant for text that is not JSON.
QVariant objectJSONValue(const QString &text);

QString stringForDocumentsFolder();
QString stringForLibraryFolder();

// The app's property value as text (a null string for a null key or a missing value).
QString stringForInfoPlistKey(const QString &key);
QString stringForAppVersion();
QString stringForAppBuild();
QString stringForAppBundleId();

} // namespace IOUtilities
