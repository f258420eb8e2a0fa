// Jamo typed on the two-set Korean keyboard put together into syllables: each row types its keys
// ("⌫" is the delete key) into an empty text the way the keyboard applies the composer's edits.
#include "kit/text/HangulComposer.h"

#include <gtest/gtest.h>

namespace {

struct CompositionCase
{
    const char *name;
    const char16_t *keys;
    const char16_t *text;
};

class HangulComposition : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(HangulComposition, GivesTheSyllablesOfTheKeys)
{
    kit::HangulComposer composer;
    QString text;
    for (const QChar key : QString::fromUtf16(GetParam().keys)) {
        std::optional<kit::HangulComposer::Edit> edit = key == u'⌫' ? composer.deleteBackward() : composer.type(key);
        if (!edit) {
            text.chop(1); // nothing being composed: delete deletes the character
            continue;
        }
        // Only the syllable being composed ever changes.
        ASSERT_LE(edit->replaced, 1) << qPrintable(text);
        text.chop(edit->replaced);
        text += edit->text;
        EXPECT_TRUE(text.endsWith(composer.composing())) << "the syllable being composed stands before the cursor";
    }
    EXPECT_EQ(text, QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Keys, HangulComposition, ::testing::Values(
    CompositionCase{"initial_vowel_final", u"ㅎㅏㄴ", u"한"},
    CompositionCase{"double_final", u"ㄱㅏㅂㅅ", u"값"},
    CompositionCase{"final_moves_to_the_next_syllable", u"ㅎㅏㄴㅏ", u"하나"},
    CompositionCase{"double_final_splits_before_a_vowel", u"ㄱㅏㅂㅅㅏ", u"갑사"},
    CompositionCase{"double_vowels", u"ㄱㅗㅏㅇㅜㅓㄴ", u"과원"},
    CompositionCase{"a_final_that_takes_no_second_stays", u"ㅎㅏㄴㄱㅜㄱ", u"한국"},
    CompositionCase{"tense_consonant_final_moves_whole", u"ㅇㅣㅆㅓ", u"이써"},
    CompositionCase{"tense_consonant_that_is_never_final", u"ㄱㅏㄸㅏ", u"가따"},
    CompositionCase{"lone_consonants_and_vowels", u"ㄱㄴㅏㅏ", u"ㄱ나ㅏ"},
    CompositionCase{"vowels_that_do_not_join", u"ㅏㅗ", u"ㅏㅗ"},
    CompositionCase{"a_space_ends_the_syllable", u"ㅎㅏ ㄴ", u"하 ㄴ"},
    CompositionCase{"delete_takes_the_last_jamo", u"ㅎㅏㄴ⌫", u"하"},
    CompositionCase{"delete_steps_back_to_nothing", u"ㅎㅏㄴ⌫⌫⌫", u""},
    CompositionCase{"delete_splits_a_double_final", u"ㄱㅏㅂㅅ⌫", u"갑"},
    CompositionCase{"delete_splits_a_double_vowel", u"ㄱㅗㅏ⌫", u"고"},
    CompositionCase{"delete_after_a_moved_final", u"ㅎㅏㄴㅏ⌫", u"하ㄴ"},
    CompositionCase{"delete_past_the_syllable_deletes_the_one_before", u"ㅎㅏㄴㅏ⌫⌫⌫", u""},
    CompositionCase{"typing_on_after_a_delete", u"ㅎㅏㄴ⌫ㅇ", u"항"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
