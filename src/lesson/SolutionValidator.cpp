/*
 * Grades a typed answer against a solution as exact, accepted or wrong. initData derives the
 * tolerance from the stored solution, and then the answer is compared with the solution's text,
 * its phonetic form and the readings of its bracketed endings. If none of these is exact, synonyms
 * and alternatives from the database are tried, which can raise the result to accepted at best.
 * Each comparison ends in compareStringWithString, which normalizes both sides and counts the
 * differing characters. The limits, the text caches and the closest differences found so far are
 * members shared by these steps, so initData has to run before any comparison.
 */
#include "lesson/SolutionValidator.h"

#include "kit/foundation/DispatchQueue.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/text/IcuRegex.h"
#include "toolkit/text/StringIOUtilities.h"

#include <QSet>
#include <cmath>

namespace {

using Run = kit::TextDifference::Run;
using Kind = kit::TextDifference::Kind;

// A text and then a bracketed part, in ASCII or full-width brackets: "cansado(a)", "bon(-ne)".
const IcuRegex &genderPattern()
{
    // The static pattern is compiled once, on first use. Since replaceAll works on each bracket,
    // "un(a) buen(a)" gives "un buen" or "una buena", never a mix of the two.
    static const IcuRegex pattern(QStringLiteral("([^(]+)[(（]([^)）]+)[)）]"), IcuRegex::CaseInsensitive);
    return pattern;
}

bool isEdit(const Run &run) { return run.kind != Kind::Equal; }

// A value of a result row that names a text: present, not empty and not NULL.
bool isText(const QString &value) { return !value.isEmpty() && value != sqlNullText(); }

} // namespace

std::unique_ptr<SolutionValidator> SolutionValidator::validator()
{
    return std::unique_ptr<SolutionValidator>(new SolutionValidator());
}

QString SolutionValidator::normalized(const QString &text)
{
    QString copy = text;
    IOUtilities::transliterate(copy);
    IOUtilities::strip(copy);
    return copy;
}

QString SolutionValidator::normalizedOnce(const QString &text) const
{
    auto known = normalizedTexts_.constFind(text);
    if (known == normalizedTexts_.constEnd())
        known = normalizedTexts_.insert(text, normalized(text));
    return *known;
}

// A null result means the text has no contraction. It is cached as well, so such a text is looked
// up only once.
QString SolutionValidator::contractionOnce(const QString &text)
{
    auto known = contractions_.constFind(text);
    if (known == contractions_.constEnd())
        known = contractions_.insert(text, MultiLang::getContraction(text));
    return *known;
}

// The comparison runs at once on the calling thread; only the completion is deferred to the main
// queue. It therefore runs after this call has returned, even when the caller is on the main
// thread.
void SolutionValidator::validateForText(const QString &answer, Completion completion)
{
    onComparisonDone(validateForText(answer), std::move(completion));
}

void SolutionValidator::onComparisonDone(int outcome, Completion completion)
{
    if (isComparisonBlockCalled_)
        return;
    // Set before the dispatch, so a second result that arrives while the first completion is still
    // queued is dropped too. An empty completion also uses up the one delivery.
    isComparisonBlockCalled_ = true;
    if (completion)
        kit::DispatchQueue::main().async([completion = std::move(completion), outcome] { completion(outcome); });
}

int SolutionValidator::validateForText(const QString &answer)
{
    // The difference limits and solution_ are set here, and compareText depends on both.
    initData();
    const int outcome = compareText(answer, solution_);
    if (outcome == kExact)
        return kExact;
    // A synonym or an alternative is accepted, never exact.
    for (const QString &synonym : getSynonymVariants(motherText_, quizReversed_))
        if (compareText(answer, Solution{synonym, QString()}) > kWrong)
            return kAccepted;
    // As with synonyms, even a perfect match returns kAccepted. With quizReversed_ both lists hold
    // target-language texts, otherwise mother-language ones.
    for (const QString &alternative : getAlternateVariants(wordId_, quizReversed_))
        if (compareText(answer, Solution{alternative, QString()}) > kWrong)
            return kAccepted;
    return outcome;
}

void SolutionValidator::initData()
{
    solution_ = Solution{solutionText_.isNull() ? QStringLiteral("") : solutionText_,
                         solutionPhonetic_.isNull() ? QStringLiteral("") : solutionPhonetic_};

    // Lengths of the texts as written (UTF-16 units): every ten characters allow one difference.
    const qsizetype length = std::max({solutionText_.size(), solutionPhonetic_.size(),
                                       IOUtilities::getTransliteratedCopy(solutionText_).size()});
    // Rounded up, so 10 characters allow 1 difference, 11 allow 2, and an empty solution allows
    // none. The brackets and their content count towards the length.
    maximumDifferences_ = int(std::ceil(double(length) / 10.0));

    const bool anyBracket = solutionText_.contains(QLatin1Char('(')) || solutionText_.contains(QStringLiteral("（"));
    const bool bracketCounts = quizType_ == 1 || quizType_ == 4 || quizType_ == 5;
    // A "(-" ending counts in every quiz type, other brackets only in types 1, 4 and 5.
    // "cansado(a)" has 10 characters, so its limit is 1, raised to 2 in those types. The flag also
    // makes compareStringWithString treat a single difference as exact.
    if (solutionText_.contains(QStringLiteral("(-")) || (bracketCounts && anyBracket)) {
        isSolutionWithParens_ = true;
        maximumDifferences_ += 1;
    }
}

// Tries the cheapest forms first and stops at the first exact one. The outcomes are ordered
// kWrong, kAccepted, kExact, so std::max keeps the better one.
int SolutionValidator::compareText(const QString &answer, const Solution &solution)
{
    const int byText = compareStringWithVariant(answer, solution.text);
    if (byText == kExact)
        return kExact;
    const int byPhonetic = compareStringWithVariant(answer, solution.phonetic);
    if (byPhonetic == kExact)
        return kExact;
    int best = std::max(byText, byPhonetic);
    best = bestOverGenderVariants(answer, solution.text, best);
    if (best == kExact || solution.phonetic.isEmpty())
        return best;
    return bestOverGenderVariants(answer, solution.phonetic, best);
}

int SolutionValidator::bestOverGenderVariants(const QString &answer, const QString &text, int best)
{
    for (const QString &variant : getGenderVariants(text)) {
        const int outcome = compareStringWithVariant(answer, variant);
        if (outcome == kExact)
            return kExact;
        best = std::max(best, outcome);
    }
    return best;
}

int SolutionValidator::compareStringWithVariant(const QString &answer, const QString &variant)
{
    // A solution may have no phonetic form. Without this check a one-letter answer would differ
    // from the empty text by a single character and could pass as accepted.
    if (variant.isEmpty())
        return kWrong;
    const int outcome = checkComparisons(answer, variant);
    if (outcome == kExact)
        return kExact;
    // "I'm" for "I am" and the other way round: right, but never exact.
    const QString answerContraction = contractionOnce(answer);
    if (!answerContraction.isNull() && checkComparisons(answerContraction, variant) > kWrong)
        return kAccepted;
    const QString variantContraction = contractionOnce(variant);
    if (!variantContraction.isNull() && checkComparisons(answer, variantContraction) > kWrong)
        return kAccepted;
    return outcome;
}

int SolutionValidator::checkComparisons(const QString &answer, const QString &variant)
{
    return checkComparisons(answer, QStringList{variant}, 0);
}

int SolutionValidator::checkComparisons(const QString &answer, const QStringList &variants)
{
    return checkComparisons(answer, variants, 0);
}

// Compares from `index` onwards until a variant is exact. A later wrong variant does not lower an
// earlier accepted result, and an index outside the list gives kWrong.
int SolutionValidator::checkComparisons(const QString &answer, const QStringList &variants, qsizetype index)
{
    if (index < 0 || index >= variants.size())
        return kWrong;
    int outcome = compareStringWithString(answer, variants.at(index));
    for (qsizetype next = index + 1; outcome < kExact && next < variants.size(); ++next) {
        const int nextOutcome = compareStringWithString(answer, variants.at(next));
        if (nextOutcome != kWrong)
            outcome = nextOutcome;
    }
    return outcome;
}

int SolutionValidator::compareStringWithString(const QString &answer, const QString &variant)
{
    const QString normalizedAnswer = normalizedOnce(answer);
    const QString normalizedVariant = normalizedOnce(variant);
    // Counted before the blank check below, so the differences of a blank answer are recorded as
    // well. The variant goes first, as in getDifferences, which keeps the runs in the same
    // direction.
    const int count = countDifferences(kit::TextDifference::compute(normalizedVariant, normalizedAnswer));
    // An answer of blanks or punctuation alone says nothing, however short the solution.
    if (normalizedAnswer.isEmpty() && !normalizedVariant.isEmpty())
        return kWrong;
    // For "cansado(a)" in quiz type 1, the answer "cansada" differs from the form "cansado" by one
    // substitution and is exact. In a quiz type where the bracket does not count, the same answer
    // is only accepted.
    if (count <= (isSolutionWithParens_ ? 1 : 0))
        return kExact;
    if (count <= maximumDifferences_)
        return kAccepted;
    return kWrong;
}

// Goes through countDifferences, so a call may also replace the recorded closest differences.
int SolutionValidator::getDifferencesCount(const QString &answer, const QString &variant)
{
    return countDifferences(getDifferences(answer, variant));
}

QList<kit::TextDifference::Run> SolutionValidator::getDifferences(const QString &answer, const QString &variant) const
{
    return kit::TextDifference::compute(normalizedOnce(variant), normalizedOnce(answer));
}

// Adds up the lengths of the edited runs, not their number. "cat" against "cut" counts 1, since
// "a" out and "u" in are one substitution; "cat" against "coot" counts 3, one out and two in.
int SolutionValidator::countDifferences(const QList<Run> &runs)
{
    int count = 0;
    const Run *previous = nullptr;
    for (const Run &run : runs) {
        if (isEdit(run)) {
            // A one-character substitution (one out, one in) counts once.
            const bool substitution = run.text.size() == 1 && previous && isEdit(*previous) && previous->text.size() == 1;
            // Blanks between words are optional in Japanese.
            const bool optionalBlank = solutionLanguage_ == LanguageTable::kJapanese && run.text == QLatin1String(" ");
            // The cap keeps the sum from overflowing int.
            if (!substitution && !optionalBlank)
                count += int(std::min<qsizetype>(run.text.size(), std::numeric_limits<int>::max() - count));
        }
        previous = &run;
    }
    // Keeps the runs of the closest comparison so far, whichever variant it came from. On a tie
    // the later one wins.
    if (minimumDifferencesCount_ >= count) {
        minimumDifferencesCount_ = count;
        differences_ = runs;
    }
    return count;
}

// Returns the form without the bracketed part, the form with it joined on, and last the text as
// written. Without brackets both replacements equal the text, so only the text itself remains; an
// empty text gives an empty list.
QStringList SolutionValidator::getGenderVariants(const QString &text) const
{
    QStringList variants;
    for (const QString &form : {genderPattern().replaceAll(text, QStringLiteral("$1")),
                                genderPattern().replaceAll(text, QStringLiteral("$1$2"))}) {
        if (!form.isEmpty() && form != text)
            variants << form;
    }
    if (!text.isEmpty())
        variants << text;
    return variants;
}

// Finds the rows whose text in one language matches and returns the texts with the same ids in the
// other. Several rows may share a text, and this is what yields the synonyms.
QStringList SolutionValidator::getSynonymVariants(const QString &text, bool reversed) const
{
    if (text.isEmpty())
        return {};
    const QString mother = MultiLang::getLanguageShortDesc(MultiLang::getMotherLanguage());
    const QString target = MultiLang::getLanguageShortDesc(MultiLang::getTargetLanguage());
    // The short names become part of the table names, which cannot be bound as parameters, so both
    // must be known before the query is built.
    if (mother.isEmpty() || target.isEmpty())
        return {};
    const QString &source = reversed ? mother : target;
    const QString &other = reversed ? target : mother;
    // The word's text matches itself only: "%" and "_" in it are no wildcards.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT source.id, source.text, target.text, target.phonetic\t\t"
                                           "FROM word_sentence_%1 AS source\t\t"
                                           "LEFT JOIN word_sentence_%2 AS target ON source.id = target.id\t\t"
                                           "WHERE LOWER(source.text) LIKE ? ESCAPE '\\'")
                                .arg(source, other),
                            {IOUtilities::getEscapedLikeCopy(text)}});
    QStringList variants;
    for (const SQLRow &row : rows) {
        // Both texts are named "text": the row keeps the later one, the other language's.
        for (const QString &value : {row.value(QStringLiteral("text")), row.value(QStringLiteral("phonetic"))})
            if (isText(value) && !variants.contains(value))
                variants << value;
    }
    return variants;
}

QStringList SolutionValidator::getAlternateVariants(qint64 wordId, bool reversed) const
{
    // Replaced before the tag is derived, so the joined word table and the language_id filter both
    // use English.
    qint64 language = reversed ? MultiLang::getTargetLanguage() : MultiLang::getMotherLanguage();
    // American English alternatives are stored as English ones.
    if (language == LanguageTable::kAmericanEnglish)
        language = LanguageTable::kEnglish;
    const QString tag = MultiLang::getLanguageShortDesc(language);
    if (tag.isEmpty() || !ZivSQLiteHelper::hasContentTable(QStringLiteral("alternative")))
        return {};
    // The word may stand on either side of an alternative, hence wordId is bound twice. The joined
    // text belongs to alt_word_id; where the join finds no row its columns are NULL, and isText
    // drops them below.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT a.alt_text, a.alt_phonetic, wst.text AS alt_db_text, wst.phonetic AS alt_db_phonetic\t\t"
                                           "FROM alternative AS a\t\t"
                                           "LEFT JOIN (\t\t\t"
                                           "SELECT id, text, phonetic\t\t\t"
                                           "FROM word_sentence_%1\t\t"
                                           ") AS wst ON wst.id = a.alt_word_id\t\t"
                                           "WHERE a.language_id = ? AND (a.word_id = ? OR a.alt_word_id = ?)")
                                .arg(tag),
                            {language, wordId, wordId}});
    // A set: each text once, in the order first met.
    QStringList variants;
    QSet<QString> seen;
    for (const SQLRow &row : rows) {
        for (const char *column : {"alt_text", "alt_phonetic", "alt_db_text", "alt_db_phonetic"}) {
            const QString value = row.value(QLatin1String(column));
            if (isText(value) && !seen.contains(value)) {
                seen.insert(value);
                variants << value;
            }
        }
    }
    return variants;
}
