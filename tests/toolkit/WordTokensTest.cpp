/*
 * Checks how a sentence is cut into words, with and without the punctuation beside them, across
 * several scripts. Each table row runs through one parameterised test that asks for both forms and
 * requires getWords to equal the form without punctuation. The lists are compared exactly, so
 * order and blanks inside a token count. Further tests run the splitting on four threads at once
 * and check, through getTransliteratedCopy, the two assumptions that let some words skip
 * transliteration.
 */
#include "toolkit/text/StringIOUtilities.h"

#include "Printers.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One sentence with both expected results. A blank inside an expected token is deliberate: in "va
// ?" it belongs to the token, while blanks that merely separate words appear in neither list.
struct TokenRow
{
    // Used as the test's name, so only letters, digits and underscores are allowed, without
    // repeats in a table.
    const char *name;
    QString sentence;
    QStringList withPunctuation;
    QStringList withoutPunctuation;
};

class WordTokens : public ::testing::TestWithParam<TokenRow>
{
};

TEST_P(WordTokens, SplitTheSentence)
{
    EXPECT_EQ(IOUtilities::getWordsWithPunctuation(GetParam().sentence, true), GetParam().withPunctuation);
    EXPECT_EQ(IOUtilities::getWordsWithPunctuation(GetParam().sentence, false), GetParam().withoutPunctuation);
    EXPECT_EQ(IOUtilities::getWords(GetParam().sentence), GetParam().withoutPunctuation);
}

// Shortens the tables below and is undefined after them, so that the one-letter macro cannot
// replace other names.
#define S QStringLiteral

// Marks differ in what they take along. In "Really? Yes" the question mark keeps one following
// blank, giving "Really? ", while the comma in "Hello, world!" keeps none. Only one hyphen joins a
// compound: "mother-in-law" gives "mother-in-" and "law". Without the flag a mark may lead into
// the next word instead, so "what...now" gives "what" and "...now".
INSTANTIATE_TEST_SUITE_P(Latin, WordTokens,
    ::testing::Values(
        TokenRow{"comma_and_bang_attach_only_with_the_flag", S("Hello, world!"), {S("Hello,"), S("world!")},
                 {S("Hello"), S("world")}},
        TokenRow{"spanish_opening_marks_lead_in", S("¿Qué tal?"), {S("¿Qué"), S("tal?")}, {S("Qué"), S("tal")}},
        TokenRow{"spanish_exclamation", S("¡Hola!"), {S("¡Hola!")}, {S("Hola")}},
        TokenRow{"french_spaced_question_mark", S("Ça va ?"), {S("Ça"), S("va ?")}, {S("Ça"), S("va")}},
        TokenRow{"french_spaced_bang", S("Vraiment !"), {S("Vraiment !")}, {S("Vraiment")}},
        TokenRow{"ellipsis_after_a_word", S("Wait..."), {S("Wait...")}, {S("Wait")}},
        TokenRow{"ellipsis_before_a_word", S("what...now"), {S("what..."), S("now")}, {S("what"), S("...now")}},
        TokenRow{"question_mark_takes_the_blank_after_it", S("Really? Yes"), {S("Really? "), S("Yes")},
                 {S("Really"), S("Yes")}},
        TokenRow{"colon_takes_the_blank_after_it", S("word: text"), {S("word: "), S("text")}, {S("word"), S("text")}},
        // Without the mark to take it, the second blank leads into the next word.
        TokenRow{"only_one_blank_follows_a_mark", S("Why?  So"), {S("Why? "), S("So")}, {S("Why"), S(" So")}},
        TokenRow{"numbering_keeps_its_full_stop", S("1. Go"), {S("1. "), S("Go")}, {S("1"), S("Go")}},
        TokenRow{"parenthesis_after_a_word_is_no_mark", S("word(s) here"), {S("word"), S("(s)"), S("here")},
                 {S("word"), S("s"), S("here")}},
        TokenRow{"hyphenated_compound_is_one_token", S("a well-known fact"), {S("a"), S("well-known"), S("fact")},
                 {S("a"), S("well-known"), S("fact")}},
        TokenRow{"compound_in_another_script", S("Москва-река"), {S("Москва-река")}, {S("Москва-река")}},
        TokenRow{"hyphen_before_a_digit_stays_a_mark", S("word-5 x"), {S("word-"), S("5"), S("x")},
                 {S("word"), S("5"), S("x")}},
        TokenRow{"a_third_part_starts_a_new_token", S("mother-in-law"), {S("mother-in-"), S("law")},
                 {S("mother-in"), S("law")}},
        TokenRow{"hyphen_and_blank_at_the_end_keep_the_word", S("Hi- "), {S("Hi- ")}, {S("Hi")}},
        TokenRow{"single_letters_are_words", S("a b"), {S("a"), S("b")}, {S("a"), S("b")}},
        TokenRow{"placeholders_lead_into_the_next_word", S("___ word"), {S("___ word")}, {S("___ word")}},
        TokenRow{"blank_after_a_letter_is_no_lead_in", S("so -- called"), {S("so"), S("called")}, {S("so"), S("called")}},
        TokenRow{"tilde_leads_in_but_never_closes", S("x ~test~ y"), {S("x"), S("~test"), S("y")},
                 {S("x"), S("~test"), S("y")}},
        TokenRow{"apostrophes_stay_inside_words", S("l'homme est là"), {S("l'homme"), S("est"), S("là")},
                 {S("l'homme"), S("est"), S("là")}},
        TokenRow{"decimal_number_is_one_word", S("It's 3.14 m."), {S("It's"), S("3.14"), S("m.")},
                 {S("It's"), S("3.14"), S("m")}},
        TokenRow{"emoji_after_a_word_stays_whole", S("hello😀 world"), {S("hello😀"), S("world")},
                 {S("hello"), S("world")}},
        TokenRow{"lone_punctuation_is_never_a_token", S(" - , ! "), {}, {}},
        TokenRow{"empty_sentence", QString(), {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Chinese and Japanese write no blanks between words, so the cuts come from ICU's dictionary and
// may move with its data. The closing mark stays with the word before it: "です。" is one token with
// the flag and "です" without. The ideographic space in the last row separates words like an
// ordinary blank and is dropped.
INSTANTIATE_TEST_SUITE_P(Cjk, WordTokens,
    ::testing::Values(
        TokenRow{"japanese_sentence", S("私は学生です。"), {S("私"), S("は"), S("学生"), S("です。")},
                 {S("私"), S("は"), S("学生"), S("です")}},
        TokenRow{"japanese_full_width_bang", S("東京に行きたいです！"),
                 {S("東京"), S("に"), S("行き"), S("たい"), S("です！")}, {S("東京"), S("に"), S("行き"), S("たい"), S("です")}},
        TokenRow{"japanese_full_width_numbering", S("１．あ"), {S("１．"), S("あ")}, {S("１"), S("あ")}},
        TokenRow{"chinese_sentence", S("我喜欢学习中文。"), {S("我"), S("喜欢"), S("学习"), S("中文。")},
                 {S("我"), S("喜欢"), S("学习"), S("中文")}},
        TokenRow{"chinese_with_ideographic_comma", S("你好，朋友。"), {S("你好，"), S("朋友。")}, {S("你好"), S("朋友")}},
        TokenRow{"korean_sentence", S("안녕하세요, 만나서 반갑습니다."), {S("안녕하세요,"), S("만나서"), S("반갑습니다.")},
                 {S("안녕하세요"), S("만나서"), S("반갑습니다")}},
        TokenRow{"full_width_latin", S("ＡＢＣ　ｄｅｆ"), {S("ＡＢＣ"), S("ｄｅｆ")}, {S("ＡＢＣ"), S("ｄｅｆ")}}),
    [](const auto &row) { return std::string(row.param.name); });

// The strings are stored in reading order, so a closing mark is the last character of its token
// although it is displayed at the left.
INSTANTIATE_TEST_SUITE_P(RightToLeft, WordTokens,
    ::testing::Values(
        TokenRow{"arabic_comma_and_question_mark", S("مرحبا، كيف حالك؟"), {S("مرحبا،"), S("كيف"), S("حالك؟")},
                 {S("مرحبا"), S("كيف"), S("حالك")}},
        TokenRow{"arabic_sentence", S("أنا أحب القراءة."), {S("أنا"), S("أحب"), S("القراءة.")},
                 {S("أنا"), S("أحب"), S("القراءة")}},
        TokenRow{"hebrew_sentence", S("שלום, מה שלומך?"), {S("שלום,"), S("מה"), S("שלומך?")},
                 {S("שלום"), S("מה"), S("שלומך")}},
        TokenRow{"persian_sentence", S("من ایرانی هستم."), {S("من"), S("ایرانی"), S("هستم.")},
                 {S("من"), S("ایرانی"), S("هستم")}}),
    [](const auto &row) { return std::string(row.param.name); });

// Digits of other scripts form words just as ASCII digits do. Thai has no blanks between words, so
// its row depends on a dictionary as well.
INSTANTIATE_TEST_SUITE_P(OtherScripts, WordTokens,
    ::testing::Values(
        TokenRow{"hindi_with_digits", S("१२३ नमस्ते दुनिया"), {S("१२३"), S("नमस्ते"), S("दुनिया")},
                 {S("१२३"), S("नमस्ते"), S("दुनिया")}},
        TokenRow{"thai_by_dictionary", S("สวัสดีครับ"), {S("สวัสดี"), S("ครับ")}, {S("สวัสดี"), S("ครับ")}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(WordTokensOnThreads, EveryThreadSegmentsAlike)
{
    // Each thread has its own break iterators; a shared one would mix up the sentences.
    const QList<QPair<QString, QStringList>> cases{
        {S("我喜欢学习中文。"), {S("我"), S("喜欢"), S("学习"), S("中文。")}},
        {S("私は学生です。"), {S("私"), S("は"), S("学生"), S("です。")}},
        {S("¿Qué tal?"), {S("¿Qué"), S("tal?")}},
    };
    // Several threads may count at once, so the counter is atomic; the expectation itself runs
    // only on the main thread.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing it while the
    // threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The thread number shifts the starting row: threads 0 to 3 begin with rows 0, 1,
                // 2 and 0. Different scripts are thus likely to be segmented at the same time.
                const auto &row = cases[(i + t) % cases.size()];
                if (IOUtilities::getWordsWithPunctuation(row.first, true) != row.second)
                    ++mismatches;
            }
        });
    // The threads use the local table and counter by reference, so they have to end before the
    // result is read and the locals go. Destroying a thread that was not joined would also
    // terminate the program.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

// A word is a token only where its transliteration keeps an ASCII letter or digit. The tokeniser
// takes that as given, without transliterating, for words with an ASCII letter or digit and for
// Hangul syllables; these hold ICU's transliteration to it.
TEST(WordTokensWithoutTransliterating, EveryHangulSyllableIsSpelledWithLatinLetters)
{
    QStringList unspelled;
    // These bounds enclose the 11172 precomposed Hangul syllables of Unicode, each tested alone.
    for (char16_t syllable = 0xAC00; syllable <= 0xD7A3; ++syllable) {
        const QString spelled = IOUtilities::getTransliteratedCopy(QString(QChar(syllable)));
        // isLetter() also accepts a Hangul syllable that came through unchanged, so the limit
        // below 0x80 is needed to demand a Latin letter.
        if (!std::any_of(spelled.begin(), spelled.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }))
            unspelled << QString(QChar(syllable));
    }
    // Failures are collected first, so one message can list up to 20 syllables instead of stopping
    // at one.
    EXPECT_TRUE(unspelled.isEmpty()) << qPrintable(unspelled.mid(0, 20).join(u' '));
}

// Each word has an ASCII letter or digit beside a character that transliteration may alter,
// including a combining accent in front of its letter. Something must remain after stripping; the
// exact spelling is left open.
TEST(WordTokensWithoutTransliterating, AsciiLettersAndDigitsOutlastTheTransliteration)
{
    for (const QString &word : {S("a가"), S("가1"), S("Ωx"), S("٣3"), S("ß1"), S("Z、"), S("日本9"), S("\u0301a"), S("ŉ0"), S("ｘ7")}) {
        const QString spelled = IOUtilities::getTransliteratedCopy(word);
        EXPECT_FALSE(IOUtilities::getStrippedCopy(spelled).isEmpty()) << qPrintable(word) << " -> " << qPrintable(spelled);
    }
}

// In "3개," the digit becomes a token of its own and the comma goes with the syllable. The star and
// the heart stand apart from the word and are dropped, unlike the underscores in the Latin table,
// which lead into the next word.
INSTANTIATE_TEST_SUITE_P(Korean, WordTokens,
    ::testing::Values(
        // ICU's word rules break between a digit and a Hangul syllable.
        TokenRow{"korean_with_digits_and_latin", S("사과 3개, OK 주세요!"), {S("사과"), S("3"), S("개,"), S("OK"), S("주세요!")},
                 {S("사과"), S("3"), S("개"), S("OK"), S("주세요")}},
        TokenRow{"korean_beside_symbols_without_letters", S("★ 사과 ♥"), {S("사과")}, {S("사과")}}),
    [](const auto &row) { return std::string(row.param.name); });

#undef S

} // namespace
