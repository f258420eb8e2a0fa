#include "exercises/InstructionText.h"

#include "store/schema/LanguageTable.h"

#include <QList>
#include <QStringView>

#include <iterator>

namespace InstructionText {

namespace {

// A preposition that ends an instruction, an article that starts a word, and the one word they
// make together.
struct Contraction
{
    QStringView preposition;
    QStringView article;
    QStringView contracted;
};

// Spanish contracts "de" and "a" with "el" (not with "la", "los", "las", nor "él").
constexpr Contraction kSpanish[] = {
    {u"de", u"el", u"del"},
    {u"a", u"el", u"al"},
};

// French contracts "de" and "à" with "le" and "les"; "la" and the elided "l'" stay apart.
constexpr Contraction kFrench[] = {
    {u"de", u"le", u"du"},
    {u"de", u"les", u"des"},
    {u"à", u"le", u"au"},
    {u"à", u"les", u"aux"},
};

// German: only the contractions of "das", which reads the same in the accusative as in the
// nominative the course's words are written in; "dem" and the dative "der" never start a word.
constexpr Contraction kGerman[] = {
    {u"in", u"das", u"ins"},
    {u"an", u"das", u"ans"},
};

QList<Contraction> contractionsOf(qint64 language)
{
    const auto list = [](const auto &table) { return QList<Contraction>(std::begin(table), std::end(table)); };
    if (language == LanguageTable::kSpanish)
        return list(kSpanish);
    if (language == LanguageTable::kFrench)
        return list(kFrench);
    if (language == LanguageTable::kGerman)
        return list(kGerman);
    return {};
}

} // namespace

Joined join(const QString &instruction, const QString &word, qint64 language)
{
    const QString trimmed = instruction.trimmed();
    const qsizetype space = trimmed.lastIndexOf(QLatin1Char(' '));
    const QStringView lastWord = QStringView(trimmed).mid(space + 1);
    for (const Contraction &rule : contractionsOf(language)) {
        if (lastWord != rule.preposition)
            continue;
        // The article is a whole word: followed by a space ("el agua", not "elefante").
        if (!word.startsWith(rule.article.toString() + QLatin1Char(' ')))
            continue;
        const QString before = space < 0 ? QString() : trimmed.left(space + 1);
        return {before, rule.contracted.toString() + word.mid(rule.article.size())};
    }
    return {instruction + QLatin1Char(' '), word};
}

} // namespace InstructionText
