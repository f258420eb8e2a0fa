/*
 * Cleans, folds, splits and escapes text, and converts between JSON text and variants. The
 * in-place helpers do the work, and each copy helper built on changedCopy runs its in-place
 * partner on a copy, so a change to one shows in both. Failures come back as values, such as a
 * null string or an invalid QVariant.
 */
#include "toolkit/text/StringIOUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"
#include "toolkit/text/IcuBoundaries.h"
#include "toolkit/text/IcuRegex.h"
#include "toolkit/text/IcuTransliterator.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <unicode/unistr.h>

namespace {

// The patterns are written in ICU's dialect, where \s is every Unicode space.
const IcuRegex &regex(int which)
{
    // The patterns are compiled together on the first call, and the language lets one thread do it
    // while others wait.
    static const IcuRegex notAlphanumeric(QStringLiteral("[^a-zA-Z0-9\\s]+"));
    static const IcuRegex outerSpace(QStringLiteral("^\\s+|\\s+$"));
    static const IcuRegex innerSpace(QStringLiteral("\\s{2,}"));
    static const IcuRegex alphanumeric(QStringLiteral("[a-zA-Z0-9\\s]+"));
    static const IcuRegex alphabetic(QStringLiteral("[a-zA-Z\\s]+"));
    // The order must match the enum below, whose values are the indexes: InnerSpace is 2 and picks
    // innerSpace.
    const IcuRegex *all[] = {&notAlphanumeric, &outerSpace, &innerSpace, &alphanumeric, &alphabetic};
    return *all[which];
}
enum { NotAlphanumeric, OuterSpace, InnerSpace, Alphanumeric, Alphabetic };

// Walks the value to any depth and refuses the whole of it if one item has no JSON form, because
// Qt's conversion would put a null or a string in that item's place without saying so.
bool isWritableJsonValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no NaN or infinity; Qt would write them as null.
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            if (!isWritableJsonValue(item))
                return false;
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!isWritableJsonValue(it.value()))
                return false;
        return true;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            if (!isWritableJsonValue(it.value()))
                return false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace IOUtilities {

// Case folded with the diacritics taken off: the form both sides of an insensitive search take.
QString foldedForSearch(const QString &text)
{
    // Decomposing turns "É" into "E" and a separate accent, which the loop can then drop. It has
    // to come before the case folding: "İ" folded whole would become "i" with a dot mark left
    // behind.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // Some marks lie beyond U+FFFF, so a surrogate pair is judged as one character and kept or
        // dropped whole.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (QChar::category(code) != QChar::Mark_NonSpacing)
                bare.append(decomposed.mid(i, 2));
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    icu::UnicodeString folded(reinterpret_cast<const char16_t *>(bare.constData()), int32_t(bare.size()));
    // Full folding can lengthen the text: "ß" becomes "ss", so "Straße" and "STRASSE" end up
    // equal.
    folded.foldCase();
    return QString(reinterpret_cast<const QChar *>(folded.getBuffer()), folded.length());
}

void transliterate(QString &text) { IcuTransliterator::transliterate(text); }

void strip(QString &text)
{
    // A space, not nothing, takes the place of each run, so "Well-known, yes!" ends as "well known
    // yes". Letters outside ASCII are replaced too: "café" gives "caf" unless it is transliterated
    // first.
    text = regex(NotAlphanumeric).replaceAll(text, QStringLiteral(" "));
    trim(text);
    text = text.toLower();
}

void trim(QString &text)
{
    text = regex(OuterSpace).replaceAll(text, QString());
    // Only runs of two or more are changed, so a single tab between words stays a tab.
    text = regex(InnerSpace).replaceAll(text, QStringLiteral(" "));
}

// Removes U+0020 alone; tabs and other Unicode spaces stay.
void stripSpaces(QString &text) { text.remove(QLatin1Char(' ')); }

void stripAlphanumerics(QString &text)
{
    // The pattern takes white space too, so what is left runs together: "abc 你好 12 吗" gives "你好吗".
    text = regex(Alphanumeric).replaceAll(text, QString());
    trim(text);
}

void stripAlphabetics(QString &text)
{
    // Digits survive here: "Room 12 b" gives "12".
    text = regex(Alphabetic).replaceAll(text, QString());
    trim(text);
}

// SQL writes a quote inside a string literal as two: "it's" becomes "it''s".
void escapeSingleQuotes(QString &text) { text.replace(QLatin1Char('\''), QStringLiteral("''")); }

// The copy helpers run an in-place helper on a copy of the text.
static QString changedCopy(const QString &text, void (*change)(QString &))
{
    // The copy shares its data until the helper writes to it, and the caller's text is not
    // touched.
    QString copy = text;
    change(copy);
    return copy;
}

QString getTransliteratedCopy(const QString &text) { return changedCopy(text, transliterate); }

QString getStrippedCopy(const QString &text) { return changedCopy(text, strip); }

QString getTrimmedCopy(const QString &text) { return changedCopy(text, trim); }

QString getStrippedSpacesCopy(const QString &text) { return changedCopy(text, stripSpaces); }

QString getStrippedAlphanumericsCopy(const QString &text) { return changedCopy(text, stripAlphanumerics); }

QString getEscapedSingleQuotesCopy(const QString &text) { return changedCopy(text, escapeSingleQuotes); }

// Makes the text match literally in a LIKE pattern, provided the query names the backslash as its
// escape character: "50%" becomes "50\%". Backslashes are escaped as well, or one in the text
// would act on the character after it.
QString getEscapedLikeCopy(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

bool isEmpty(const QString &text) { return text.isEmpty(); }

bool containsString(const QString &text, const QString &other)
{
    // QString finds an empty string in every text; here it counts as not found.
    return !other.isEmpty() && text.contains(other, Qt::CaseSensitive);
}

bool containsStringInsensitive(const QString &text, const QString &other)
{
    if (other.isEmpty())
        return false;
    const QString needle = foldedForSearch(other);
    // A search text made only of combining marks folds to nothing and would otherwise match
    // everything.
    return !needle.isEmpty() && foldedForSearch(text).contains(needle, Qt::CaseSensitive);
}

QStringList getWords(const QString &text) { return getWordsWithPunctuation(text, false); }

QStringList getCharacters(const QString &text) { return IcuBoundaries::characters(text); }

// Reads hexadecimal code points parted by white space, with or without "0x", and joins their
// characters: "0x1F600 41" gives "😀A". Reading stops at the first thing that is no such number,
// and what was read so far is returned.
QString getEmoji(const QString &text)
{
    // Gives -1 past the end as well, so the loops below need no bounds check of their own.
    auto hexValue = [&](qsizetype at) -> int {
        if (at >= text.size())
            return -1;
        const char16_t c = text.at(at).unicode();
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    QString emoji;
    qsizetype i = 0;
    while (true) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        if (hexValue(i) == 0 && i + 1 < text.size() && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') && hexValue(i + 2) >= 0)
            i += 2;
        if (hexValue(i) < 0)
            break;
        quint32 code = 0;
        for (int digit = hexValue(i); digit >= 0; digit = hexValue(++i))
            code = std::min<quint32>(code * 16 + quint32(digit), 0x110000); // saturate past the last code point
        // A number that names no character ends the reading, like any other text.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            break;
        const char32_t scalar = code;
        emoji.append(QString::fromUcs4(&scalar, 1));
    }
    return emoji;
}

QString stringJSONForObject(const QVariant &object)
{
    const int type = object.typeId();
    const bool container = type == QMetaType::QVariantMap || type == QMetaType::QVariantHash
        || type == QMetaType::QVariantList || type == QMetaType::QStringList;
    // The root must be a map, hash or list; a bare text or number gives a null string, though it
    // may stand inside one.
    if (!container || !isWritableJsonValue(object))
        return QString();
    return QString::fromUtf8(QJsonDocument::fromVariant(object).toJson(QJsonDocument::Compact));
}

QVariant objectJSONValue(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Empty text counts as a parse error and gives an invalid QVariant, while "{}" gives a valid,
    // empty map.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return QVariant();
    return document.toVariant();
}

QString stringForDocumentsFolder() { return kit::AppPaths::documentsDirectory(); }

QString stringForLibraryFolder() { return kit::AppPaths::libraryDirectory(); }

QString stringForInfoPlistKey(const QString &key)
{
    // A null key is answered without asking the bundle; an empty one that is not null is still
    // looked up.
    return key.isNull() ? QString() : kit::Bundle::main().stringForKey(key);
}

QString stringForAppVersion() { return stringForInfoPlistKey(QStringLiteral("CFBundleShortVersionString")); }

QString stringForAppBuild() { return stringForInfoPlistKey(QStringLiteral("CFBundleVersion")); }

QString stringForAppBundleId() { return stringForInfoPlistKey(QStringLiteral("CFBundleIdentifier")); }

} // namespace IOUtilities
