// The three rules of the form fields: e-mail addresses, password lengths and non-blank texts.
#include "Printers.h"
#include "toolkit/forms/FormInputTextField.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase
{
    const char *name;
    QString text;
    bool valid;
};

// Turns the row's name into the last part of the test's name, which is why names use only letters,
// digits and underscores and don't repeat within a list.
std::string rowName(const ::testing::TestParamInfo<RuleCase> &row) { return row.param.name; }

class EmailRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(EmailRule, AcceptsAddressesOfThePatternOnly)
{
    EXPECT_EQ(FormInputTextField::isValidEmail(GetParam().text), GetParam().valid) << GetParam().text.toStdString();
}

// Some rows mark the limits in pairs: port 65535 has five digits and passes, 123456 has six and
// fails; xyz is refused as a last label where edu and com pass. The line break rows need a match
// over the whole text, because in Perl-style patterns a plain $ also matches just before a final
// newline.
INSTANTIATE_TEST_SUITE_P(FormInputs, EmailRule, ::testing::Values(
    RuleCase{"two_letter_country_label", "learner@mail.de", true},
    RuleCase{"listed_generic_label", "a.b@school.museum", true},
    RuleCase{"subdomains", "x_y@mail.school.edu", true},
    RuleCase{"four_digit_groups_and_port", "me@192.168.0.1:8080", true},
    RuleCase{"port_of_five_digits", "a@b.co:65535", true},
    RuleCase{"upper_case", "Learner@Example.COM", true},
    RuleCase{"marks_in_the_local_part", "o'brien+{tag}?@x.org", true},
    RuleCase{"one_letter_last_label", "a@b.c", false},
    RuleCase{"three_letters_not_listed", "a@b.xyz", false},
    RuleCase{"two_dots_in_a_row", "a..b@c.com", false},
    RuleCase{"leading_dot", ".a@c.com", false},
    RuleCase{"domain_without_dot", "a@localhost", false},
    RuleCase{"space", "a b@c.com", false},
    RuleCase{"two_at_signs", "a@b@c.com", false},
    RuleCase{"five_digit_groups", "a@1.2.3.4.5", false},
    RuleCase{"port_of_six_digits", "a@b.com:123456", false},
    RuleCase{"trailing_line_break", "a@b.com\n", false},
    RuleCase{"leading_line_break", "\na@b.com", false},
    RuleCase{"empty", "", false}),
    rowName);

class PasswordRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PasswordRule, NeedsAtLeastSixUnits)
{
    EXPECT_EQ(FormInputTextField::isValidPassword(GetParam().text), GetParam().valid);
}

// The limit lies between the rows five and six, and blanks count like other characters. The five
// accented letters take ten bytes in UTF-8, so counting bytes instead of units would wrongly
// accept them.
INSTANTIATE_TEST_SUITE_P(FormInputs, PasswordRule, ::testing::Values(
    RuleCase{"empty", "", false},
    RuleCase{"five", "abcde", false},
    RuleCase{"six", "abcdef", true},
    RuleCase{"six_blanks", "      ", true},
    // Lengths count UTF-16 units: three emoji are six.
    RuleCase{"three_emoji", QStringLiteral("😀😀😀"), true},
    RuleCase{"five_accented", QStringLiteral("éèêëē"), false}),
    rowName);

class TextRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TextRule, NeedsSomethingBesidesBlanks)
{
    EXPECT_EQ(FormInputTextField::isValidText(GetParam().text), GetParam().valid);
}

// Tabs and line breaks count as blanks just as spaces do, while one other character is enough, as
// in " a ".
INSTANTIATE_TEST_SUITE_P(FormInputs, TextRule, ::testing::Values(
    RuleCase{"empty", "", false},
    RuleCase{"three_spaces", "   ", false},
    RuleCase{"line_breaks_and_tabs", "\n\t\r\n", false},
    RuleCase{"letter_between_spaces", " a ", true},
    RuleCase{"one_digit", "7", true}),
    rowName);

} // namespace
