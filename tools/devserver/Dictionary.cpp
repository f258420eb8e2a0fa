/*
 * Builds per-language indexes from a course's words and uses them to translate a sentence word by
 * word. load() and entries() split text with the same words() and normalised(), so course entries
 * and looked-up words end up in the same form; a change to either function affects both sides. An
 * unknown word or language still gives an entry, with empty lists.
 */
#include "devserver/Dictionary.h"

#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace devserver {

namespace {

// The characters the app's sentence layout splits words at.
bool isWordSeparator(QChar c)
{
    static const QSet<char16_t> separators = {
        0x0020, 0x3000, 0x0021, 0x002A, 0x002B, 0x002C, 0x002E, 0x003A, 0x003B, 0x003D, 0x003F, 0xFF1F,
        0x005B, 0x005D, 0x005E, 0x005F, 0x0060, 0xFF0F, 0x00A1, 0x00BF, 0x2013, 0x2015, 0xFF0D, 0xFF5E,
        0x2026, 0x3001, 0x3002, 0xFF01, 0xFF08, 0xFF09, 0xFF0E, 0xFF0C, 0xFF1A, 0x201D, 0x00B0};
    return separators.contains(c.unicode());
}

// A word as it is looked up: case folded, without punctuation around it ("(Hola)" finds "hola").
QString normalised(const QString &word)
{
    // A word of punctuation alone shrinks to an empty string. load() never indexes that, so
    // entries() finds nothing for it.
    qsizetype from = 0;
    qsizetype to = word.size();
    while (from < to && (word[from].isPunct() || word[from].isSpace()))
        ++from;
    while (to > from && (word[to - 1].isPunct() || word[to - 1].isSpace()))
        --to;
    return word.mid(from, to - from).toCaseFolded();
}

} // namespace

QStringList Dictionary::words(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (!isWordSeparator(c)) {
            piece += c;
            continue;
        }
        // Neighbouring separators produce no empty piece: "Hola, mundo" gives "Hola" and "mundo".
        if (!piece.isEmpty())
            pieces.append(piece);
        piece.clear();
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

bool Dictionary::load(const QString &courseFolder, QStringList *errors)
{
    QStringList problems;
    Course course;
    loaded_ = CourseSource::loadFolder(courseFolder, course, problems);
    // Handed over on success too, so a loaded course can still come with problems.
    if (errors)
        *errors = problems;
    // A failed load also drops the course read before.
    course_ = loaded_ ? std::move(course) : Course{};
    indexes_.clear();
    for (const QString &tag : std::as_const(course_.contentTags)) {
        Index &index = indexes_[tag];
        for (auto it = course_.words.constBegin(); it != course_.words.constEnd(); ++it) {
            const CourseText *text = course_.text(it.key(), tag);
            if (!text)
                continue;
            QStringList parts;
            for (const QString &word : words(text->text)) {
                const QString part = normalised(word);
                if (!part.isEmpty())
                    parts.append(part);
            }
            // Counted after normalising, so stray punctuation is no word. "el hombre" goes under
            // "hombre" in `last`; texts of three or more words are not indexed.
            if (parts.size() == 1)
                index.whole[parts.first()].append(it.key());
            else if (parts.size() == 2)
                index.last[parts.last()].append(it.key());
        }
    }
    return loaded_;
}

QJsonArray Dictionary::entries(const QString &text, const QString &fromTag, const QString &toTag) const
{
    static const Index none;
    const auto found = indexes_.constFind(fromTag);
    const Index &index = found == indexes_.constEnd() ? none : found.value();
    QJsonArray entries;
    for (const QString &word : words(text)) {
        const QString key = normalised(word);
        QList<int> ids = index.whole.value(key);
        // Two-word entries are a fallback only: one exact match is enough to keep them out.
        if (ids.isEmpty())
            ids = index.last.value(key);
        // Puts the lowest id first, which fixes both the reported "id" and the order of the
        // translations.
        std::sort(ids.begin(), ids.end());
        QJsonArray translations;
        QJsonArray phonetics;
        for (int id : std::as_const(ids)) {
            const CourseText *translation = course_.text(id, toTag);
            // Skipping happens before either append, which keeps the two lists equally long. If
            // ids 5 and 12 both translate to "man", "text" holds "man" once, with the phonetic
            // spelling of id 5.
            if (!translation || translation->text.isEmpty() || translations.contains(translation->text))
                continue;
            translations.append(translation->text);
            phonetics.append(translation->phonetic.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(translation->phonetic));
        }
        // "original" keeps the piece as written, case and punctuation included. An id of 0 means
        // no course word matched; a matched word without a translation keeps its id but has empty
        // lists.
        entries.append(QJsonObject{{QStringLiteral("id"), ids.isEmpty() ? 0 : ids.first()},
                                   {QStringLiteral("original"), word},
                                   {QStringLiteral("text"), translations},
                                   {QStringLiteral("phonetic"), phonetics}});
    }
    return entries;
}

} // namespace devserver
