// An instruction joined with a word of the course: the article contractions of each mother
// language, and what must stay apart.

#include "exercises/InstructionText.h"
#include "store/schema/LanguageTable.h"

#include <gtest/gtest.h>

namespace {

// Checks InstructionText::join, which puts a course word after an instruction and, for certain
// pairs in certain languages, merges the instruction's last word with the article that opens the
// course word. Each table row holds both inputs, the language and the expected result, and the
// single parameterised test runs once per row. Besides the text, the test checks where the result
// splits in two, because a merged article counts as part of the word and not of the instruction.
struct JoinCase
{
    // Becomes the suffix of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    int language;
    const char16_t *instruction;
    const char16_t *word;
    const char16_t *joined;
    // Where the word's part starts in the joined text.
    int wordAt;
};

void PrintTo(const JoinCase &row, std::ostream *out) { *out << row.name; }

class InstructionJoin : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(InstructionJoin, ContractsOnlyTheLanguagesPairs)
{
    const JoinCase &row = GetParam();
    const InstructionText::Joined joined =
        InstructionText::join(QString::fromUtf16(row.instruction), QString::fromUtf16(row.word), row.language);
    EXPECT_EQ(joined.text(), QString::fromUtf16(row.joined));
    // "Elige la imagen de" has 18 characters. Unmerged, the instruction part keeps the joining
    // space and is 19 long; merged, "de" moves over into "del café" and 16 are left.
    EXPECT_EQ(joined.instruction.size(), row.wordAt);
}

// The rows that stay apart are near misses: a capital "El", an accented "él", "elefante" without a
// space after "el", and "una", which merely ends in "a". In "de" with "el pan" the instruction
// part ends up empty, so the split is at 0.
INSTANTIATE_TEST_SUITE_P(
    Languages, InstructionJoin,
    ::testing::Values(
        JoinCase{"SpanishDeEl", LanguageTable::kSpanish, u"Elige la imagen de", u"el café", u"Elige la imagen del café", 16},
        JoinCase{"SpanishAEl", LanguageTable::kSpanish, u"Ve a", u"el mercado", u"Ve al mercado", 3},
        JoinCase{"SpanishDeLaStays", LanguageTable::kSpanish, u"Elige la imagen de", u"la leche", u"Elige la imagen de la leche", 19},
        JoinCase{"SpanishDeLosStays", LanguageTable::kSpanish, u"Elige la imagen de", u"los niños", u"Elige la imagen de los niños", 19},
        JoinCase{"SpanishProperNameStays", LanguageTable::kSpanish, u"Elige la imagen de", u"El Salvador", u"Elige la imagen de El Salvador", 19},
        JoinCase{"SpanishWordStartingWithElStays", LanguageTable::kSpanish, u"Elige la imagen de", u"elefante", u"Elige la imagen de elefante", 19},
        JoinCase{"SpanishPronounStays", LanguageTable::kSpanish, u"Elige la imagen de", u"él", u"Elige la imagen de él", 19},
        JoinCase{"SpanishPrepositionInsideAWordStays", LanguageTable::kSpanish, u"Elige una", u"el café", u"Elige una el café", 10},
        JoinCase{"SpanishInstructionOfOneWord", LanguageTable::kSpanish, u"de", u"el pan", u"del pan", 0},
        JoinCase{"FrenchDeLe", LanguageTable::kFrench, u"Choisis l'image de", u"le café", u"Choisis l'image du café", 16},
        JoinCase{"FrenchDeLes", LanguageTable::kFrench, u"Choisis l'image de", u"les pommes", u"Choisis l'image des pommes", 16},
        JoinCase{"FrenchALe", LanguageTable::kFrench, u"Pense à", u"le pain", u"Pense au pain", 6},
        JoinCase{"FrenchElisionStays", LanguageTable::kFrench, u"Choisis l'image de", u"l'eau", u"Choisis l'image de l'eau", 19},
        JoinCase{"FrenchPourStays", LanguageTable::kFrench, u"Choisis l'image pour", u"le café", u"Choisis l'image pour le café", 21},
        JoinCase{"GermanInDas", LanguageTable::kGerman, u"Zieh das Wort in", u"das Bild", u"Zieh das Wort ins Bild", 14},
        JoinCase{"GermanFuerDerStays", LanguageTable::kGerman, u"Wähle das Bild für", u"der Kaffee", u"Wähle das Bild für der Kaffee", 19},
        JoinCase{"EnglishHasNoTable", LanguageTable::kEnglish, u"Select the picture for", u"coffee", u"Select the picture for coffee", 23},
        JoinCase{"SpanishRuleNotAppliedToEnglish", LanguageTable::kEnglish, u"Picture de", u"el café", u"Picture de el café", 11},
        JoinCase{"ArabicJoinsWithASpace", LanguageTable::kArabic, u"اختر صورة", u"قهوة", u"اختر صورة قهوة", 10}),
    [](const ::testing::TestParamInfo<JoinCase> &row) { return std::string(row.param.name); });

} // namespace
