// The word tokens of the exercises: the token exercises build their buttons from these, and answer
// checking compares answers token by token, so the rules below decide what a learner can tap.

#include "toolkit/text/IcuBoundaries.h"
#include "toolkit/text/StringIOUtilities.h"

#include <algorithm>

namespace {

// Marks that open a word and stay in front of it.
const QString &openingMarks(bool withPunctuation)
{
    static const QString withMarks = QStringLiteral("（(¡¿~～っヶ'");
    static const QString withoutMarks = QStringLiteral("~～'");
    return withPunctuation ? withMarks : withoutMarks;
}

// Placeholders and numbering that lead into a word ("___ word", "１. word").
const QString &leadInRun()
{
    static const QString marks = QStringLiteral(" ._０１２３４５６７８９");
    return marks;
}

// Marks that close a word and are kept with it (the ASCII comma and "!" stand alone).
const QString &trailingRun()
{
    static const QString marks = QStringLiteral(" ?？:.。，、_-〕");
    return marks;
}

// A closing mark after a blank, as French writes it.
bool isSpacedClosingPair(QStringView pair)
{
    return pair == u" ?" || pair == u" !" || pair == u" 。";
}

// The transliteration leaves ASCII letters and digits as they are and spells every Hangul syllable
// with Latin letters (each has a vowel): a text with either keeps a letter, which is known without
// building ICU's transliterators (its registry alone is half a megabyte of heap).
bool romanisedWithLetters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return IOUtilities::isAsciiLetterOrDigit(c.unicode()) || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
    });
}

// No letter or digit in any script once transliterated. (Stripping, which keeps ASCII letters and
// digits and blanks between them, would leave nothing exactly where none of them is left.)
bool hasNoLetters(const QString &text)
{
    if (romanisedWithLetters(text))
        return false;
    const QString spelled = IOUtilities::getTransliteratedCopy(text);
    return std::none_of(spelled.begin(), spelled.end(), [](QChar c) { return IOUtilities::isAsciiLetterOrDigit(c.unicode()); });
}

// What leads into the word at `p`: an opening mark, an ellipsis, or placeholders and numbering;
// nothing when the token before already ends with it. `last` is that token.
QString wordTokenLeadIn(const QString &text, qsizetype p, const QString &last, const QString &opening)
{
    QString leadIn;
    if (p > 0) {
        const QChar c = text.at(p - 1);
        if (opening.contains(c)) {
            if (!last.endsWith(c))
                leadIn = c;
        } else {
            leadIn = c;
            bool ellipsis = false;
            if (p >= 2 && QStringView(text).mid(p - 2, 2) == u".." && !last.endsWith(QStringLiteral(".."))) {
                leadIn = QStringLiteral("..") + c;
                ellipsis = true;
            }
            if (leadIn.size() == 1 && leadInRun().contains(leadIn.at(0))) {
                if (last.endsWith(leadIn)) {
                    leadIn.clear();
                } else {
                    // Gather the placeholders before it; a letter there means an ordinary word.
                    for (qsizetype i = p - 2; i >= 0; --i) {
                        const QChar before = text.at(i);
                        if (before == u' ')
                            break;
                        if (!leadInRun().contains(before)) {
                            leadIn.clear();
                            break;
                        }
                        leadIn.prepend(before);
                    }
                }
            } else if (!ellipsis) {
                leadIn.clear();
            }
        }
    }
    return leadIn;
}

// The punctuation kept after a word from `trailing`, the character at `e` just after it.
QString wordTokenPunctuation(const QString &text, qsizetype e, QString trailing)
{
    const qsizetype size = text.size();
    const qsizetype r = size - e;
    if (trailing == u"(") {
        trailing.clear();
    } else {
        QString mark = IOUtilities::getStrippedAlphanumericsCopy(IOUtilities::getTransliteratedCopy(trailing));
        mark.remove(QLatin1Char('~'));
        if (r >= 2 && QStringView(text).mid(e, 2) == u"..")
            trailing += QStringLiteral("..");
        if (trailing.size() == 1 && trailingRun().contains(trailing.at(0)) && e + 1 < size) {
            for (qsizetype i = e + 1; i < size; ++i) {
                const QChar after = text.at(i);
                if (!trailingRun().contains(after) || (after == u' ' && i != e + 1))
                    break;
                trailing.append(after);
            }
        }
        if (trailing.endsWith(QStringLiteral(" --")))
            trailing.remove(QStringLiteral(" --"));
        // A letter, digit or blank after the word is no mark of it.
        if (mark.isEmpty())
            trailing.clear();
    }
    return trailing;
}

// What closes the word that ends at `e`. Without punctuation it is only the next character, which
// still decides whether the word is part of a hyphenated compound.
QString wordTokenTrailing(const QString &text, qsizetype e, bool withPunctuation)
{
    const qsizetype r = text.size() - e;
    QString trailing;
    if (withPunctuation && r >= 2 && isSpacedClosingPair(QStringView(text).mid(e, 2))) {
        trailing = text.mid(e, 2);
    } else if (r >= 1) {
        // A whole character: half of an emoji would leave a broken token.
        const bool pair = r >= 2 && text.at(e).isHighSurrogate() && text.at(e + 1).isLowSurrogate();
        trailing = text.mid(e, pair ? 2 : 1);
        if (withPunctuation)
            trailing = wordTokenPunctuation(text, e, trailing);
    }
    return trailing;
}

// The tokens of one text as they are made, with the hyphenated compound that waits for its next part.
struct WordTokenCollector
{
    WordTokenCollector(const QString &source, bool punctuation) : text(source), withPunctuation(punctuation) {}

    // Hyphenated compounds become one token: true when the word ending at `e` waits for the part
    // after its hyphen. A hyphen before a mark other than a digit is cleared from `trailing`.
    bool holdForCompound(const QString &word, qsizetype e, QString &trailing)
    {
        const qsizetype r = text.size() - e;
        if (r < 2 || trailing != u"-")
            return false;
        QString next = IOUtilities::getTransliteratedCopy(QString(text.at(e + 1)));
        IOUtilities::stripAlphabetics(next);
        const bool compoundIsPlain =
            !hasCompound || IOUtilities::getStrippedAlphanumericsCopy(IOUtilities::getTransliteratedCopy(compound)).isEmpty();
        if (next.isEmpty() && compoundIsPlain) {
            compound = (hasCompound ? compound : QString()) + word + QLatin1Char('-');
            hasCompound = true;
            return true;
        }
        if (!next.isEmpty() && !QStringLiteral("0123456789").contains(next))
            trailing.clear();
        return false;
    }

    // The word with what leads into it and closes it, after the compound it completes.
    void add(const QString &leadIn, const QString &word, const QString &trailing)
    {
        QString token = leadIn + word + (withPunctuation ? trailing : QString());
        if (hasCompound) {
            token = compound + token;
            compound.clear();
            hasCompound = false;
        }
        if (token.size() > 1 || !hasNoLetters(token))
            tokens.append(token);
    }

    QStringList finish()
    {
        // A compound whose next part never came ("well- ") is still a word of the sentence.
        if (hasCompound)
            tokens.append(withPunctuation ? compound : compound.chopped(1));
        return tokens;
    }

    const QString &text;
    const bool withPunctuation;
    QStringList tokens;
    // A hyphenated compound waits here for its next part.
    QString compound;
    bool hasCompound = false;
};

} // namespace

namespace IOUtilities {

QStringList getWordsWithPunctuation(const QString &text, bool withPunctuation)
{
    const QString &opening = openingMarks(withPunctuation);
    WordTokenCollector collector(text, withPunctuation);

    for (const IcuBoundaries::Range &range : IcuBoundaries::words(text)) {
        const qsizetype p = range.position;
        const qsizetype e = p + range.length;
        const QString word = text.mid(p, range.length);

        if (word == u"っ" || word == u"ヶ" || hasNoLetters(word))
            continue;
        const QString last = collector.tokens.isEmpty() ? QString() : collector.tokens.last();

        const QString leadIn = wordTokenLeadIn(text, p, last, opening);
        QString trailing = wordTokenTrailing(text, e, withPunctuation);
        if (collector.holdForCompound(word, e, trailing))
            continue;
        collector.add(leadIn, word, trailing);
    }
    return collector.finish();
}

} // namespace IOUtilities
