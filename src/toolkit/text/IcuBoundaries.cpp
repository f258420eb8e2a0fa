#include "toolkit/text/IcuBoundaries.h"

#include <QDebug>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace {

enum class Kind { Word, Character };

icu::BreakIterator *threadIterator(Kind kind)
{
    auto make = [](Kind k) {
        UErrorCode status = U_ZERO_ERROR;
        // The language of a text is not known here, and the machine's locale must not change the
        // tokens of a lesson: the root rules serve every language, with the Chinese, Japanese and
        // Thai dictionaries.
        std::unique_ptr<icu::BreakIterator> made(k == Kind::Word
                ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            qWarning("IcuBoundaries: no break iterator: %s", u_errorName(status));
            made.reset();
        }
        return made;
    };
    thread_local const std::unique_ptr<icu::BreakIterator> words = make(Kind::Word);
    thread_local const std::unique_ptr<icu::BreakIterator> characters = make(Kind::Character);
    return kind == Kind::Word ? words.get() : characters.get();
}

// Runs fn(start, end) over the segments of text; returns false when no iterator could be made.
template <class Fn>
bool forEachSegment(Kind kind, const QString &text, Fn fn)
{
    icu::BreakIterator *iterator = threadIterator(kind);
    if (!iterator)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UText *utext = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.constData()), text.size(), &status);
    if (U_FAILURE(status))
        return false;
    iterator->setText(utext, status);
    if (U_SUCCESS(status)) {
        int32_t start = iterator->first();
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
            fn(start, end, iterator->getRuleStatus());
    }
    // Detach the iterator from the text before the UText goes.
    iterator->setText(icu::UnicodeString());
    utext_close(utext);
    return U_SUCCESS(status);
}

} // namespace

QList<IcuBoundaries::Range> IcuBoundaries::words(const QString &text)
{
    QList<Range> ranges;
    if (text.isEmpty())
        return ranges;
    forEachSegment(Kind::Word, text, [&](int32_t start, int32_t end, int32_t status) {
        // Segments of spaces and punctuation carry the "none" statuses below 100.
        if (status >= UBRK_WORD_NONE_LIMIT)
            ranges.append({start, end - start});
    });
    return ranges;
}

QStringList IcuBoundaries::characters(const QString &text)
{
    QStringList characters;
    if (text.isEmpty())
        return characters;
    const bool ok = forEachSegment(Kind::Character, text,
        [&](int32_t start, int32_t end, int32_t) { characters.append(text.mid(start, end - start)); });
    if (!ok) {
        characters.clear();
        for (QChar c : text)
            characters.append(QString(c));
    }
    return characters;
}
