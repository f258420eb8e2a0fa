// Answer checking: the tolerance for typing errors, the variants of a solution (bracketed endings,
// contractions, synonyms and alternatives from the content database) and the deferred completion.
#include "store/StoreTestSupport.h"

#include "lesson/SolutionValidator.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"

#include "kit/testing/VirtualClock.h"

using storetest::StoreTest;

namespace {

// What a screen sets on the validator. Unless a row says otherwise: quiz type 1, the answer in
// English, no synonym key.
struct Quiz
{
    // Field order is part of the contract: the rows below use designated initializers, which C++
    // accepts only in declaration order, so moving a field means reordering the rows that name it.
    QString text = QString();
    QString phonetic = QString();
    int quizType = 1;
    qint64 language = LanguageTable::kEnglish;
    // True where the answer is in the target language, as in the Spanish and German rows; it also
    // decides which language's table the synonym key is looked up in.
    bool reversed = false;
    // The synonym key: the text of the word in the other language. Null, the default, finds no
    // synonyms.
    QString motherText = QString();
    qint64 wordId = 0;
};

// Only configures a validator and compares nothing; the caller still has to run validateForText(),
// or initData() where just the limits are wanted.
std::unique_ptr<SolutionValidator> validatorFor(const Quiz &setup)
{
    auto validator = SolutionValidator::validator();
    validator->setWordId(setup.wordId);
    validator->setMotherText(setup.motherText);
    validator->setSolutionText(setup.text);
    validator->setSolutionPhonetic(setup.phonetic);
    validator->setQuizReversed(setup.reversed);
    validator->setSolutionLanguage(setup.language);
    validator->setQuizType(setup.quizType);
    return validator;
}

// Each call uses a new validator, so the closest comparison and the bracket flag of one check
// cannot reach the next. The result is 2 for exact, 1 for accepted but not exact, 0 for refused.
int check(const Quiz &setup, const QString &answer) { return validatorFor(setup)->validateForText(answer); }

// The fixture content database (English, German and Spanish; contractions "it is" and "do not";
// an English alternative "thanks" of word 2) with a few rows more for the synonyms.
class Validator : public StoreTest
{
protected:
    // Adds the rows through a connection of its own and closes it before openBoth() opens the
    // databases for the code under test. A failed assertion returns from here, and gtest then
    // skips the test body.
    void SetUp() override
    {
        StoreTest::SetUp();
        sqlite::Database content;
        ASSERT_TRUE(content.open(resources_ + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName(),
                                 QByteArray(ZivSQLiteHelper::kPassphrase)))
            << qPrintable(content.error());
        // Rows with the same id in the English and Spanish tables are one word, so 7 pairs "car"
        // with "coche". Its Spanish phonetic is the text "<null>", not an SQL NULL. The doubled
        // quote in 'I''m' stores a single one. extraContent() is appended last because a subclass
        // may drop tables that these inserts still need.
        ASSERT_TRUE(content.exec(QStringLiteral(
            "INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES (7, 'car', NULL, 'noun'), (8, 'c%r', NULL, 'noun');"
            "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES (7, 'coche', '<null>', 'noun'), (8, '', NULL, 'noun');"
            "INSERT INTO contractions VALUES (3, 'I am', 'I''m'), (4, 'going to', 'gonna');"
            "INSERT INTO alternative VALUES (4, 3, 0, 'el agua', NULL);") + extraContent()));
        content.close();
        openBoth();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kSpanish);
    }
    // More SQL for a subclass, run in the same exec() after the shared rows. SetUp() calls it on
    // the finished object, so the override takes effect.
    virtual QString extraContent() const { return QString(); }
};

struct Case
{
    // Becomes the last part of the gtest name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    Quiz setup;
    const char16_t *answer;
    int expected;
};

class ValidatorCases : public Validator, public ::testing::WithParamInterface<Case> {};

TEST_P(ValidatorCases, JudgesTheAnswer)
{
    const Case &c = GetParam();
    EXPECT_EQ(check(c.setup, QString::fromUtf16(c.answer)), c.expected);
}

Quiz solution(const char16_t *text) { return Quiz{.text = QString::fromUtf16(text)}; }

// Takes the row by value and returns the changed copy, so the helpers can be nested around
// solution() without touching a shared row.
Quiz withQuizType(Quiz setup, int quizType)
{
    setup.quizType = quizType;
    return setup;
}

Quiz withLanguage(Quiz setup, qint64 language)
{
    setup.language = language;
    return setup;
}

// The solution differs from "coche" far beyond the tolerance, so that answer can only pass by way
// of "car", the key of word 7, whose Spanish text is "coche".
const Quiz kSynonym{.text = QStringLiteral("automóvil"), .language = LanguageTable::kSpanish, .reversed = true, .motherText = QStringLiteral("car")};

// Differences are weighed against the solution's length: ten letters allow one, so dropping two
// from "abcdefghij" gives 0, while eleven allow two and the same loss gives 1. A replaced letter
// counts once, but swapped neighbours count twice, which is too many for "abcd". Contractions and
// synonyms stop at 1 even when typed perfectly. A counted bracket makes one difference still
// exact: "cansada" gets 2 in quiz type 1, but only 1 in type 2, where the plain bracket is
// ordinary text.
INSTANTIATE_TEST_SUITE_P(SolutionValidator, ValidatorCases, ::testing::Values(
    Case{"PunctuationAndCaseAreFree", solution(u"Good morning"), u"good morning!", 2},
    Case{"OneMissingLetterInTwelve", solution(u"Good morning"), u"good mornin", 1},
    Case{"ASubstitutionCountsOnce", solution(u"casa"), u"cosa", 1},
    Case{"OneLetterMore", solution(u"casa"), u"casas", 1},
    Case{"SubstitutionAndInsertionApart", solution(u"casa"), u"cosas", 0},
    Case{"GenderVariantIsExact", solution(u"cansado(a)"), u"cansado", 2},
    Case{"ContractionIsNeverExact", solution(u"I am"), u"I'm", 1},
    Case{"AccentsAndQuestionMarkAreFree", solution(u"Ça va?"), u"ca va", 2},
    Case{"TenLettersAllowOne", solution(u"abcdefghij"), u"abcdefgh", 0},
    Case{"ElevenLettersAllowTwo", solution(u"abcdefghijk"), u"abcdefghi", 1},
    Case{"TranspositionCountsTwo", solution(u"abcd"), u"abdc", 0},
    Case{"JapaneseBlankIsFree", withLanguage(solution(u"watashi wa"), LanguageTable::kJapanese), u"watashiwa", 2},
    Case{"EnglishBlankCounts", solution(u"watashi wa"), u"watashiwa", 1},
    Case{"BracketWidensTypedAnswers", solution(u"cansado(a)"), u"cansada", 2},
    Case{"BracketIsPlainForOtherScreens", withQuizType(solution(u"cansado(a)"), 2), u"cansada", 1},
    Case{"DashBracketCountsEverywhere", withQuizType(solution(u"bon(-ne)"), 2), u"bonne", 2},
    Case{"SynonymIsNeverExact", kSynonym, u"coche", 1},
    Case{"NoSolutionNoRows", Quiz{}, u"anything", 0},
    Case{"ContractionOfTheSolution", solution(u"do not"), u"don't", 1},
    Case{"ContractionFromTheTable", solution(u"going to"), u"gonna", 1},
    Case{"ContractionOfACapitalSolution", solution(u"Do not"), u"don't", 1},
    Case{"ContractionOfACapitalAnswer", solution(u"don't"), u"Do not", 1},
    Case{"ContractionOfAnUpperCaseSolution", solution(u"I WILL NOT"), u"I won't", 1},
    Case{"TableContractionOfACapitalSolution", solution(u"Going to"), u"gonna", 1},
    Case{"BlankAnswerToOneLetter", solution(u"a"), u" ", 0},
    Case{"PunctuationAnswerToOneLetter", solution(u"a"), u"?!", 0},
    Case{"PunctuationAnswerToPunctuation", solution(u"?"), u"!", 2},
    Case{"EmptyAnswer", solution(u"si"), u"", 0},
    Case{"PhoneticOfAScript", Quiz{.text = QStringLiteral("こんにちは"), .phonetic = QStringLiteral("konnichiwa"), .language = LanguageTable::kJapanese}, u"konnichiwa", 2},
    Case{"ScriptTransliterated", solution(u"Привет"), u"privet", 2}),
    [](const auto &row) { return std::string(row.param.name); });

// The limit follows the longest of the written, phonetic and transliterated forms: a two-letter
// text with a twelve-letter phonetic gets 2. A counted bracket raises it too: "casa(s)" has only
// seven characters, yet gets 2 in quiz type 1 and 1 in type 9. The dash form counts in type 9 as
// well.
TEST_F(Validator, LimitsGrowWithTheLongestFormOfTheSolution)
{
    struct Row
    {
        const char *name;
        Quiz setup;
        int maximum;
        bool parens;
    };
    const Row rows[] = {
        {"empty", Quiz{}, 0, false},
        {"ten", solution(u"abcdefghij"), 1, false},
        {"eleven", solution(u"abcdefghijk"), 2, false},
        {"phonetic_longest", Quiz{.text = QStringLiteral("ab"), .phonetic = QStringLiteral("abcdefghijkl")}, 2, false},
        // "ß" is two letters once transliterated: 10 written, 11 transliterated.
        {"transliteration_longest", solution(u"ßbcdefghij"), 2, false},
        {"bracket_typed", solution(u"casa(s)"), 2, true},
        {"full_width_bracket_spoken", withQuizType(solution(u"casa（s）"), 4), 2, true},
        {"bracket_on_tokens", withQuizType(solution(u"casa(s)"), 9), 1, false},
        {"dash_bracket_on_tokens", withQuizType(solution(u"bon(-ne)"), 9), 2, true},
    };
    for (const Row &row : rows) {
        auto validator = validatorFor(row.setup);
        // No answer is checked here, so the limits have to be worked out explicitly; they depend
        // on the solution and the quiz type alone.
        validator->initData();
        EXPECT_EQ(validator->maximumDifferences(), row.maximum) << row.name;
        EXPECT_EQ(validator->isSolutionWithParens(), row.parens) << row.name;
    }
}

TEST_F(Validator, KeepsTheClosestComparisonAndItsRuns)
{
    auto validator = validatorFor(solution(u"casa"));
    // Starting at the largest int lets the first comparison, whatever its distance, become the
    // closest one.
    EXPECT_EQ(validator->minimumDifferencesCount(), std::numeric_limits<int>::max());
    EXPECT_EQ(validator->validateForText(QStringLiteral("cosa")), 1);
    EXPECT_EQ(validator->minimumDifferencesCount(), 1);
    using Kind = kit::TextDifference::Kind;
    // Deletions are letters of the solution, insertions letters of the answer. The adjoining pair
    // "a" and "o" is one substitution, which is why two changed runs give a count of 1.
    const QList<kit::TextDifference::Run> runs{{Kind::Equal, QStringLiteral("c")}, {Kind::Deletion, QStringLiteral("a")},
                                               {Kind::Insertion, QStringLiteral("o")}, {Kind::Equal, QStringLiteral("sa")}};
    EXPECT_EQ(validator->differences(), runs);
}

TEST_F(Validator, GenderVariantsDropAndJoinTheBracketedPart)
{
    auto validator = SolutionValidator::validator();
    // The bracketed part is appended as it stands, not put in place of the last letter, hence
    // "cansadoa". The order is checked too: without the part, joined, then as written.
    EXPECT_EQ(validator->getGenderVariants(QStringLiteral("cansado(a)")),
              (QStringList{QStringLiteral("cansado"), QStringLiteral("cansadoa"), QStringLiteral("cansado(a)")}));
    // Full-width brackets work the same way, and the text after the bracket stays in every
    // variant.
    EXPECT_EQ(validator->getGenderVariants(QStringLiteral("amigo（a） mío")),
              (QStringList{QStringLiteral("amigo mío"), QStringLiteral("amigoa mío"), QStringLiteral("amigo（a） mío")}));
    EXPECT_EQ(validator->getGenderVariants(QStringLiteral("casa")), QStringList{QStringLiteral("casa")});
    EXPECT_TRUE(validator->getGenderVariants(QString()).isEmpty());
}

TEST_F(Validator, SynonymsComeFromTheOtherLanguageOfTheSameWord)
{
    auto validator = SolutionValidator::validator();
    // The answer in Spanish: the English text is looked up, the Spanish one taken (its phonetic
    // reads "<null>" and adds nothing).
    EXPECT_EQ(validator->getSynonymVariants(QStringLiteral("car"), true), QStringList{QStringLiteral("coche")});
    // The lookup ignores case.
    EXPECT_EQ(validator->getSynonymVariants(QStringLiteral("CAR"), true), QStringList{QStringLiteral("coche")});
    // The other direction looks the text up in the Spanish table.
    EXPECT_EQ(validator->getSynonymVariants(QStringLiteral("coche"), false), QStringList{QStringLiteral("car")});
}

TEST_F(Validator, TheSynonymKeyIsLiteral)
{
    auto validator = SolutionValidator::validator();
    // Each key would find rows if it were read as a pattern or as SQL: "_" stands for any one
    // character in LIKE, so "c_r" would match "car", and "%" would match every text. The null and
    // empty keys must not match either.
    const struct
    {
        const char *name;
        QString key;
    } keys[] = {
        {"underscore", QStringLiteral("c_r")},
        {"percent", QStringLiteral("%")},
        {"quote", QStringLiteral("car' OR '1'='1")},
        {"null_key", QString()},
        {"empty_key", QStringLiteral("")},
    };
    for (const auto &key : keys)
        EXPECT_TRUE(validator->getSynonymVariants(key.key, true).isEmpty()) << key.name;
    // The word "c%r" has an empty Spanish text: nothing comes of it either.
    EXPECT_TRUE(validator->getSynonymVariants(QStringLiteral("c%r"), true).isEmpty());

    // The same rule through a whole check: with the key "car" this answer gets 1, with "c_r" no
    // synonym is found and it gets 0.
    Quiz setup = kSynonym;
    setup.motherText = QStringLiteral("c_r");
    EXPECT_EQ(check(setup, QStringLiteral("coche")), 0);
}

TEST_F(Validator, AlternativesAreAcceptedNeverExact)
{
    // Word 2's English alternative "thanks"; American English reads the English rows.
    Quiz english{.text = QStringLiteral("please"), .wordId = 2};
    // Identical to the alternative and still 1, since 2 is kept for the solution itself. The
    // typing tolerance applies to alternatives as well, so "thank" is accepted too.
    EXPECT_EQ(check(english, QStringLiteral("thanks")), 1);
    EXPECT_EQ(check(english, QStringLiteral("thank")), 1);
    EXPECT_EQ(check(english, QStringLiteral("no")), 0);

    MultiLang::setMotherLanguage(LanguageTable::kAmericanEnglish);
    EXPECT_EQ(check(english, QStringLiteral("thanks")), 1);

    // The Spanish alternative of word 3 holds only an alternative text.
    Quiz spanish{.text = QStringLiteral("agua"), .language = LanguageTable::kSpanish, .reversed = true, .wordId = 3};
    EXPECT_EQ(check(spanish, QStringLiteral("el agua")), 1);
    // A row naming another word gives that word's texts (word 6 "good night" is an alternative of 1).
    Quiz linked{.text = QStringLiteral("hello"), .wordId = 1};
    EXPECT_EQ(check(linked, QStringLiteral("good night")), 1);
}

TEST_F(Validator, TheCompletionRunsOnceAfterTheCallerReturned)
{
    // Holds the main queue still until advance(), so the test can look at the state between the
    // call and its completion.
    kit::testing::VirtualClock clock;
    auto validator = validatorFor(solution(u"casa"));
    QList<int> first;
    QList<int> second;
    validator->validateForText(QStringLiteral("casa"), [&](int outcome) { first << outcome; });
    EXPECT_TRUE(first.isEmpty()) << "the completion ran inside the caller";
    // Already set while the completion is still waiting: it marks the completion as handed out,
    // not as run. That is what makes the second call's completion drop out.
    EXPECT_TRUE(validator->isComparisonBlockCalled());
    validator->validateForText(QStringLiteral("cosa"), [&](int outcome) { second << outcome; });
    validator.reset(); // dropped before the main queue turns
    // Runs what is already due. The queued completion has to carry its outcome itself, because the
    // validator is gone by now; the 2 belongs to "casa", the first answer.
    clock.advance(0);
    EXPECT_EQ(first, QList<int>{2});
    EXPECT_TRUE(second.isEmpty());
}

// The bracket flag is set by the first check and survives setSolutionText(). On a new validator
// "cosa" for "casa" gets 1. Use one validator per solution where results must not depend on
// earlier ones.
TEST_F(Validator, ABracketSeenOnceStaysForTheValidatorsLife)
{
    auto validator = validatorFor(solution(u"cansado(a)"));
    validator->validateForText(QStringLiteral("cansado"));
    validator->setSolutionText(QStringLiteral("casa"));
    // One difference is still exact for the same instance.
    EXPECT_EQ(validator->validateForText(QStringLiteral("cosa")), 2);
}

TEST_F(Validator, AnyTextGivesAnOutcome)
{
    // Ten thousand characters, far longer than any solution here.
    const QString paste = QString(QStringLiteral("hola ")).repeated(2000);
    const QString answers[] = {
        QStringLiteral("こんにちは"),
        QStringLiteral("hello мир 世界"),
        QStringLiteral("cafe\u0301"),
        QStringLiteral("\U0001F600\U0001F44D\U0001F3FD"),
        QStringLiteral("\u200F\u202B"),
        paste,
    };
    for (const QString &answer : answers) {
        const int outcome = check(solution(u"café"), answer);
        // Only the range is checked, as the point is that odd input still returns; the message is
        // cut to 20 characters because of the long paste.
        EXPECT_TRUE(outcome >= 0 && outcome <= 2) << qPrintable(answer.left(20));
    }
    // An "e" followed by a combining accent equals the single character "é", so this is exact.
    EXPECT_EQ(check(solution(u"café"), QStringLiteral("cafe\u0301")), 2);
    EXPECT_EQ(check(solution(u"hola"), paste), 0);
}

// A content database of an older format, without the alternative and contractions tables.
class WithoutVariantTables : public Validator
{
protected:
    // Runs after the shared inserts, which need both tables to exist.
    QString extraContent() const override { return QStringLiteral("DROP TABLE alternative; DROP TABLE contractions;"); }
};

TEST_F(WithoutVariantTables, NoVariantsAndOneLogLine)
{
    // Has to exist before the first check, or the line logged for a missing table would be lost.
    LogCapture log;
    Quiz english{.text = QStringLiteral("please"), .wordId = 2};
    EXPECT_EQ(check(english, QStringLiteral("thanks")), 0);
    EXPECT_EQ(check(english, QStringLiteral("please")), 2);
    // Another word forces a new lookup on a new validator; the log must still hold one line per
    // table, so the notice is not tied to a validator or a word.
    english.wordId = 5;
    EXPECT_EQ(check(english, QStringLiteral("thanks")), 0);
    EXPECT_EQ(check(solution(u"going to"), QStringLiteral("gonna")), 0);
    EXPECT_EQ(log.lines().filter(QStringLiteral("no table alternative")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("no table contractions")).size(), 1);
}

// The sample course: word 913 ("hello") has the alternatives "hi" and word 8103 ("Hello!") in
// English, "guten Tag" in German.
class SampleCourseValidator : public StoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(2);
    }
};

// "Hello!" is itself an alternative, yet gets 2, because it equals the solution once case and
// punctuation are ignored and the better outcome wins. Alternatives are taken in the answer's
// language only: "hi" is accepted for the English question and refused for the German one.
TEST_F(SampleCourseValidator, AlternativesOfTheCourse)
{
    Quiz english{.text = QStringLiteral("hello"), .motherText = QStringLiteral("hello"), .wordId = 913};
    EXPECT_EQ(check(english, QStringLiteral("hi")), 1);
    EXPECT_EQ(check(english, QStringLiteral("Hello!")), 2);
    Quiz german{.text = QStringLiteral("hallo"), .language = 2, .reversed = true, .motherText = QStringLiteral("hello"), .wordId = 913};
    EXPECT_EQ(check(german, QStringLiteral("guten Tag")), 1);
    EXPECT_EQ(check(german, QStringLiteral("hi")), 0);
}

} // namespace
