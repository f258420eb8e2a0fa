#include "SpeechItem.h"

#include "store/schema/CourseSource.h"
#include "toolkit/text/StringIOUtilities.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Raise when the synthesis or the alignment changes, so cached audio is made again.
constexpr int kGeneratorVersion = 2;

// espeak-ng's Japanese voice reads kana but names kanji as "Chinese letter": items written with
// kanji are spoken from their romanised spelling turned into katakana.
QString katakanaFromRomaji(QString romaji)
{
    static std::once_flag once;
    static std::unique_ptr<icu::Transliterator> transliterator;
    static std::mutex mutex;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        transliterator.reset(icu::Transliterator::createInstance("Latin-Katakana", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            transliterator.reset();
    });
    if (!transliterator)
        return romaji;
    // "konnichiwa": a doubled n before a vowel is the syllable n, not a doubled consonant.
    static const QRegularExpression syllabicN(QStringLiteral("nn(?=[aeiouy])"));
    romaji.replace(syllabicN, QStringLiteral("n'n"));
    icu::UnicodeString text(reinterpret_cast<const char16_t *>(romaji.utf16()), int32_t(romaji.size()));
    {
        const std::lock_guard lock(mutex);
        transliterator->transliterate(text);
    }
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

bool hasHan(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// UTF-16 offset of each code point index of a text.
QList<int> codePointOffsets(const QString &text)
{
    QList<int> offsets;
    for (int i = 0; i < text.size(); ++i) {
        offsets.append(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ++i;
    }
    offsets.append(int(text.size()));
    return offsets;
}

} // namespace

QString SpeechItem::cacheKey() const
{
    QStringList ranges;
    for (const auto &range : tokenRanges)
        ranges << QStringLiteral("%1-%2").arg(range.first).arg(range.second);
    const QString key = QStringLiteral("%1 %2\n%3\n%4\n%5\n%6")
                            .arg(kGeneratorVersion)
                            .arg(kSpeechKbps)
                            .arg(voice, text, spokenText, ranges.join(QLatin1Char(',')));
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString SpeechItem::audioNameForWord(const Course &course, int wordId)
{
    const auto word = course.words.constFind(wordId);
    if (word != course.words.cend() && !word->audio.isEmpty())
        return word->audio;
    return QStringLiteral("%1.mp3").arg(wordId);
}

QString SpeechItem::voiceForTag(const QString &tag)
{
    if (tag == QLatin1String("en"))
        return QStringLiteral("en");
    if (tag == QLatin1String("us"))
        return QStringLiteral("en-us");
    if (tag == QLatin1String("br"))
        return QStringLiteral("pt-br");
    if (tag == QLatin1String("cz"))
        return QStringLiteral("cs");
    if (tag == QLatin1String("ua"))
        return QStringLiteral("uk");
    if (tag == QLatin1String("zh"))
        return QStringLiteral("cmn");
    return tag;
}

QList<SpeechItem> SpeechItem::itemsForLanguage(const Course &course, const QString &tag)
{
    QList<SpeechItem> items;
    for (auto word = course.words.cbegin(); word != course.words.cend(); ++word) {
        const CourseText *text = course.text(word.key(), tag);
        if (!text || IOUtilities::getTrimmedCopy(text->text).isEmpty())
            continue;
        SpeechItem item;
        item.wordId = word.key();
        item.audioName = audioNameForWord(course, word.key());
        item.voice = voiceForTag(tag);
        item.text = text->text;
        item.spokenText = (tag == QLatin1String("ja") && hasHan(text->text) && !text->phonetic.isEmpty())
                              ? katakanaFromRomaji(text->phonetic)
                              : text->text;
        int from = 0;
        for (const QString &token : IOUtilities::getWords(text->text)) {
            const int at = int(text->text.indexOf(token, from));
            const int start = at >= 0 ? at : from;
            const int end = at >= 0 ? at + int(token.size()) : from;
            item.tokenRanges.append({start, end});
            from = end;
        }
        items.append(item);
    }
    return items;
}

QList<SpeechSegment> SpeechItem::alignSegments(const SpeechItem &item, const SpeechResult &result)
{
    const int tokenCount = int(item.tokenRanges.size());
    QList<SpeechSegment> segments;
    if (tokenCount == 0)
        return segments;

    // Word events in UTF-16 offsets of the shown text; when another text was spoken, its
    // positions are scaled onto the shown one.
    const QList<int> offsets = codePointOffsets(item.spokenText);
    const double scale = item.spokenText == item.text || item.spokenText.isEmpty()
                             ? 1.0
                             : double(item.text.size()) / double(item.spokenText.size());
    QList<QPair<double, double>> events; // (position in text, time)
    for (const SpeechWordEvent &word : result.words) {
        const int offset = offsets[qBound(0, word.textPosition, int(offsets.size()) - 1)];
        events.append({offset * scale, word.time});
    }

    const double firstSound = result.speechStart;
    const double speechEnd = qMax(result.speechEnd, firstSound + 0.05);
    QList<double> starts(tokenCount, -1.0);
    for (int i = 0; i < tokenCount; ++i) {
        const auto [from, to] = item.tokenRanges[i];
        for (const auto &[position, time] : events) {
            if (position >= from - 0.5 && position < qMax(to, from + 1) - 0.5) {
                starts[i] = time;
                break;
            }
        }
    }
    // Tokens without an event of their own: between the neighbours that have one, by position.
    auto position = [&](int i) { return double(item.tokenRanges[i].first); };
    for (int i = 0; i < tokenCount; ++i) {
        if (starts[i] >= 0)
            continue;
        int before = i - 1;
        while (before >= 0 && starts[before] < 0)
            --before;
        int after = i + 1;
        while (after < tokenCount && starts[after] < 0)
            ++after;
        const double t0 = before >= 0 ? starts[before] : firstSound;
        const double p0 = before >= 0 ? position(before) : 0.0;
        const double t1 = after < tokenCount ? starts[after] : speechEnd;
        const double p1 = after < tokenCount ? position(after) : double(item.text.size());
        starts[i] = p1 > p0 ? t0 + (t1 - t0) * (position(i) - p0) / (p1 - p0) : t0;
    }
    // The synthesiser marks the first word where its silence begins; the word starts with its sound.
    starts[0] = qMax(starts[0], firstSound);
    // Keep the order and leave every segment a little time.
    const double minimum = 0.02;
    for (int i = 0; i < tokenCount; ++i) {
        const double floor = i == 0 ? 0.0 : starts[i - 1] + minimum;
        const double ceiling = speechEnd - minimum * (tokenCount - i);
        starts[i] = qBound(floor, starts[i], qMax(floor, ceiling));
    }
    // Whole milliseconds, rounded at the boundaries so that a segment ends where the next begins.
    auto milliseconds = [](double seconds) { return std::round(seconds * 1000) / 1000; };
    for (int i = 0; i < tokenCount; ++i) {
        const double start = milliseconds(starts[i]);
        const double end = milliseconds(i + 1 < tokenCount ? starts[i + 1] : speechEnd);
        segments.append(SpeechSegment{start, milliseconds(end - start)});
    }
    return segments;
}
