// The character difference: its runs for the shapes answer checking meets, written as
// "=kept -deleted +inserted" so a row reads like the edit it stands for.
#include "kit/text/TextDifference.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Kind = kit::TextDifference::Kind;

// The runs are joined by one blank, so a run that is itself a blank reads as a minus followed by
// two blanks, as in the Blank row. An empty list gives an empty string, which is what BothEmpty
// expects.
QString describe(const QList<kit::TextDifference::Run> &runs)
{
    QStringList parts;
    for (const auto &run : runs) {
        const char *sign = run.kind == Kind::Equal ? "=" : run.kind == Kind::Deletion ? "-" : "+";
        parts << QString::fromLatin1(sign) + run.text;
    }
    return parts.join(QLatin1Char(' '));
}

// The two texts are UTF-16 so that a row can hold a surrogate pair; the expected runs are read as
// UTF-8.
struct DifferenceCase
{
    const char *name;
    const char16_t *oldText;
    const char16_t *newText;
    const char *runs;
};

class Runs : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(Runs, AreTheMergedEditScript)
{
    const DifferenceCase &c = GetParam();
    const auto runs = kit::TextDifference::compute(QString::fromUtf16(c.oldText), QString::fromUtf16(c.newText));
    EXPECT_EQ(describe(runs), QString::fromUtf8(c.runs));

    // Kept and deleted runs spell the old text, kept and inserted ones the new.
    QString oldBack, newBack;
    // This checks the script apart from its notation: for kitten and sitting, k, itt, e and n
    // spell the old text, while s, itt, i, n and g spell the new one.
    for (const auto &run : runs) {
        if (run.kind != Kind::Insertion)
            oldBack += run.text;
        if (run.kind != Kind::Deletion)
            newBack += run.text;
    }
    EXPECT_EQ(oldBack, QString::fromUtf16(c.oldText));
    EXPECT_EQ(newBack, QString::fromUtf16(c.newText));
}

// Where both happen at one place the deletion comes first. Transposition has no kind of its own:
// abcd to abdc deletes c, keeps d and inserts c again.
INSTANTIATE_TEST_SUITE_P(TextDifference, Runs, ::testing::Values(
    DifferenceCase{"Same", u"casa", u"casa", "=casa"},
    DifferenceCase{"BothEmpty", u"", u"", ""},
    DifferenceCase{"OldEmpty", u"", u"hola", "+hola"},
    DifferenceCase{"NewEmpty", u"hola", u"", "-hola"},
    DifferenceCase{"Substitution", u"casa", u"cosa", "=c -a +o =sa"},
    DifferenceCase{"Appended", u"casa", u"casas", "=casa +s"},
    DifferenceCase{"MissingEnd", u"good morning", u"good mornin", "=good mornin -g"},
    DifferenceCase{"Transposition", u"abcd", u"abdc", "=ab -c =d +c"},
    DifferenceCase{"DeletionBeforeInsertion", u"kitten", u"sitting", "-k +s =itt -e +i =n +g"},
    DifferenceCase{"WholeReplacement", u"abc", u"xyz", "-abc +xyz"},
    DifferenceCase{"Blank", u"watashi wa", u"watashiwa", "=watashi -  =wa"},
    DifferenceCase{"SurrogatePairKeepsUnits", u"a\U0001F600b", u"ab", "=a -\U0001F600 =b"}),
    [](const auto &row) { return std::string(row.param.name); });

// No x occurs in casa, so nothing can be kept and all 10000 characters must come back as
// insertions.
TEST(TextDifference, LongPasteAgainstShortTextFinishes)
{
    const QString paste(10000, QLatin1Char('x'));
    const auto runs = kit::TextDifference::compute(QStringLiteral("casa"), paste);
    QString inserted;
    for (const auto &run : runs)
        if (run.kind == Kind::Insertion)
            inserted += run.text;
    EXPECT_EQ(inserted.size(), 10000);
}

} // namespace
