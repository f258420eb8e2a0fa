#include "toolkit/text/IcuTransliterator.h"

#include "toolkit/text/StringIOUtilities.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace {

std::mutex g_prototypeMutex;

// The chain runs as its two halves, each built on first use: ICU runs a chain's steps one after
// the other over the whole text, so Any-Latin followed by "Latin-ASCII; Any-Lower" gives what the
// whole chain gives. The second half is seldom needed: latinAsAscii spells most of what Any-Latin
// writes, and its rules alone take 0.4 MB of heap.
enum class ChainHalf { AnyLatin, LatinAsciiLower };

std::unique_ptr<icu::Transliterator> buildTransliterator(const char16_t *id)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
        qWarning("IcuTransliterator: cannot build the transliterator: %s", u_errorName(status));
        made.reset();
    }
    return made;
}

// Built on first use; only ever cloned (under the mutex), never used to transliterate.
const icu::Transliterator *prototype(ChainHalf half)
{
    if (half == ChainHalf::AnyLatin) {
        static const std::unique_ptr<icu::Transliterator> anyLatin = buildTransliterator(u"Any-Latin");
        return anyLatin.get();
    }
    static const std::unique_ptr<icu::Transliterator> latinAscii = buildTransliterator(u"Latin-ASCII; Any-Lower");
    return latinAscii.get();
}

icu::Transliterator *threadTransliterator(ChainHalf half)
{
    thread_local std::unique_ptr<icu::Transliterator> clones[2];
    thread_local bool cloned[2] = {};
    const int which = int(half);
    if (!cloned[which]) {
        cloned[which] = true;
        if (const icu::Transliterator *source = prototype(half)) {
            std::lock_guard lock(g_prototypeMutex);
            clones[which].reset(source->clone());
        }
    }
    return clones[which].get();
}

// What the chain's Latin-ASCII step writes for the few letters and marks of Latin-script text that
// do not come apart into an ASCII letter and accents (its rules, lower-cased as the chain's last
// step does; tests compare every one with ICU's own chain).
const char *latinSpelling(UChar32 c)
{
    switch (c) {
    case 0x00DF: case 0x1E9E: return "ss"; // ß ẞ
    case 0x00C6: case 0x00E6: return "ae"; // Æ æ
    case 0x0152: case 0x0153: return "oe"; // Œ œ
    case 0x00D8: case 0x00F8: return "o"; // Ø ø
    case 0x00D0: case 0x00F0: case 0x0110: case 0x0111: return "d"; // Ð ð Đ đ
    case 0x0141: case 0x0142: return "l"; // Ł ł
    case 0x00DE: case 0x00FE: return "th"; // Þ þ
    case 0x0131: return "i"; // dotless ı
    case 0x00A1: return "!";
    case 0x00BF: return "?";
    case 0x00AB: return "<<";
    case 0x00BB: return ">>";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2018: case 0x2019: case 0x201B: case 0x2032: return "'";
    case 0x201A: return ",";
    case 0x201C: case 0x201D: case 0x201F: case 0x2033: return "\"";
    case 0x201E: return ",,";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: return "-";
    case 0x2026: return "...";
    case 0x00D7: return "*";
    case 0x00F7: return "/";
    case 0x00A0: case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006: case 0x2007:
    case 0x2008: case 0x2009: case 0x200A: return " ";
    default: return nullptr;
    }
}

// The chain's result for text of Latin script (with common and inherited characters) made only of
// ASCII, accented letters and the characters above, without building ICU's transliterators: their
// registry and rules take a megabyte of heap and more of ICU's data. Such text is what Any-Latin
// leaves alone (it changes runs of other scripts only); Latin-ASCII decomposes it (NFD), drops the
// non-spacing marks after a Latin letter or a digit, and spells the rest in ASCII; Any-Lower
// lower-cases ASCII as ASCII. Anything else (another script, a mark after a space or a
// punctuation mark, a letter not listed above) gives nullopt and goes through ICU.
std::optional<QString> latinAsAscii(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    QString out;
    out.reserve(text.size());
    bool dropsMarks = false; // the last character written is an ASCII letter or digit (or its marks)
    // One character of the text once decomposed; false when the text needs ICU.
    auto take = [&](UChar32 c) {
        if (c < 0x80) {
            const char ascii = char(c);
            out.append(QLatin1Char(ascii >= 'A' && ascii <= 'Z' ? char(ascii - 'A' + 'a') : ascii));
            dropsMarks = IOUtilities::isAsciiLetterOrDigit(char16_t(c));
            return true;
        }
        if (u_charType(c) == U_NON_SPACING_MARK)
            return dropsMarks;
        const char *spelling = latinSpelling(c);
        if (!spelling)
            return false;
        out.append(QLatin1String(spelling));
        dropsMarks = false;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        UChar32 c = text.at(i).unicode();
        if (c < 0x80) {
            take(c);
            continue;
        }
        if (QChar::isHighSurrogate(char16_t(c)) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        const UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status) || (script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED))
            return std::nullopt;
        icu::UnicodeString decomposed;
        if (!nfd->getDecomposition(c, decomposed)) {
            if (!take(c))
                return std::nullopt;
            continue;
        }
        for (int32_t at = 0; at < decomposed.length(); at = decomposed.moveIndex32(at, 1))
            if (!take(decomposed.char32At(at)))
                return std::nullopt;
    }
    return out;
}

} // namespace

void IcuTransliterator::transliterate(QString &text)
{
    if (text.isEmpty())
        return;
    // Plain ASCII comes out as it went in, lower-cased, and Latin-script text is spelled here: no
    // need to build ICU's transliterators for them (with their registry they take a megabyte of
    // memory and more of ICU's data).
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        text = text.toLower();
        return;
    }
    if (std::optional<QString> latin = latinAsAscii(text)) {
        text = std::move(*latin);
        return;
    }
    // The tokeniser transliterates every word and the mark after it, and sentences repeat both:
    // short texts are remembered per thread (bounded, so a long run cannot grow it without end).
    constexpr qsizetype kShortText = 32;
    constexpr qsizetype kRemembered = 8192;
    thread_local QHash<QString, QString> remembered;
    const bool isShort = text.size() <= kShortText;
    if (isShort) {
        const auto found = remembered.constFind(text);
        if (found != remembered.cend()) {
            text = found.value();
            return;
        }
    }
    icu::Transliterator *anyLatin = threadTransliterator(ChainHalf::AnyLatin);
    if (!anyLatin)
        return;
    icu::UnicodeString buffer(reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()));
    anyLatin->transliterate(buffer);
    QString result(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
    if (std::optional<QString> spelled = latinAsAscii(result)) {
        result = std::move(*spelled);
    } else {
        icu::Transliterator *latinAscii = threadTransliterator(ChainHalf::LatinAsciiLower);
        if (!latinAscii)
            return;
        latinAscii->transliterate(buffer);
        result = QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
    }
    if (isShort) {
        if (remembered.size() >= kRemembered)
            remembered.clear();
        remembered.insert(text, result);
    }
    text = result;
}
