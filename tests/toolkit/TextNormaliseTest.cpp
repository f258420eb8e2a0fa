#include "toolkit/text/StringIOUtilities.h"

#include <atomic>
#include <functional>
#include <thread>
#include "Printers.h"

#include <gtest/gtest.h>

namespace {

struct NormaliseRow
{
    const char *name;
    std::function<void(QString &)> operation;
    QString input;
    QString expected;
};

class Normalise : public ::testing::TestWithParam<NormaliseRow>
{
};

TEST_P(Normalise, InPlace)
{
    QString text = GetParam().input;
    GetParam().operation(text);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Text, Normalise,
    ::testing::Values(
        NormaliseRow{"strip_apostrophe_and_bang", IOUtilities::strip, QStringLiteral("It's OK!"), QStringLiteral("it s ok")},
        NormaliseRow{"strip_drops_other_scripts", IOUtilities::strip, QStringLiteral("Привет, Bob!"), QStringLiteral("bob")},
        NormaliseRow{"strip_keeps_digits", IOUtilities::strip, QStringLiteral("  Room 101...  "), QStringLiteral("room 101")},
        NormaliseRow{"trim_outer_and_inner_runs", IOUtilities::trim, QStringLiteral("  a   b "), QStringLiteral("a b")},
        NormaliseRow{"trim_tabs_newlines_and_unicode_spaces", IOUtilities::trim, QStringLiteral("\t\u00A0a\n\n\u3000b\u2003"),
                     QStringLiteral("a b")},
        NormaliseRow{"trim_keeps_a_single_inner_newline", IOUtilities::trim, QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        NormaliseRow{"strip_spaces_only_blanks", IOUtilities::stripSpaces, QStringLiteral(" a b\tc "), QStringLiteral("ab\tc")},
        NormaliseRow{"strip_alphanumerics_leaves_marks", IOUtilities::stripAlphanumerics, QStringLiteral("abc, def."),
                     QStringLiteral(",.")},
        NormaliseRow{"strip_alphanumerics_leaves_other_scripts", IOUtilities::stripAlphanumerics,
                     QStringLiteral("I 愛 you 2"), QStringLiteral("愛")},
        NormaliseRow{"strip_alphabetics_keeps_digits", IOUtilities::stripAlphabetics, QStringLiteral("abc 12 d-3"),
                     QStringLiteral("12-3")},
        NormaliseRow{"escape_doubles_every_quote", IOUtilities::escapeSingleQuotes, QStringLiteral("l'a 'b''"),
                     QStringLiteral("l''a ''b''''")}),
    [](const auto &info) { return std::string(info.param.name); });

struct TransliterationRow
{
    const char *name;
    QString input;
    QString expected;
};

class Transliteration : public ::testing::TestWithParam<TransliterationRow>
{
};

TEST_P(Transliteration, GivesLowerCaseAscii)
{
    EXPECT_EQ(IOUtilities::getTransliteratedCopy(GetParam().input), GetParam().expected);
    QString inPlace = GetParam().input;
    IOUtilities::transliterate(inPlace);
    EXPECT_EQ(inPlace, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Text, Transliteration,
    ::testing::Values(
        TransliterationRow{"french_cedilla", QStringLiteral("Ça"), QStringLiteral("ca")},
        TransliterationRow{"german_sharp_s", QStringLiteral("Straße"), QStringLiteral("strasse")},
        TransliterationRow{"russian", QStringLiteral("Привет мир"), QStringLiteral("privet mir")},
        TransliterationRow{"greek", QStringLiteral("Καλημέρα"), QStringLiteral("kalemera")},
        TransliterationRow{"japanese_kana", QStringLiteral("ありがとう"), QStringLiteral("arigatou")},
        TransliterationRow{"chinese", QStringLiteral("中文"), QStringLiteral("zhong wen")},
        TransliterationRow{"korean", QStringLiteral("안녕하세요"), QStringLiteral("annyeonghaseyo")},
        TransliterationRow{"arabic_with_its_marks", QStringLiteral("مرحبا، كيف حالك؟"), QStringLiteral("mrhba, kyf halk?")},
        TransliterationRow{"hebrew", QStringLiteral("שלום"), QStringLiteral("slwm")},
        TransliterationRow{"full_width_punctuation", QStringLiteral("。，、１"), QStringLiteral(".,,1")},
        TransliterationRow{"plain_ascii_only_lower_cased", QStringLiteral("Hello, World! 42 [A_Z] ~"), QStringLiteral("hello, world! 42 [a_z] ~")},
        TransliterationRow{"ascii_with_one_accent", QStringLiteral("Caf\u00E9 AU LAIT"), QStringLiteral("cafe au lait")},
        TransliterationRow{"empty_stays_empty", QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Transliteration, IsTheSameOnEveryThread)
{
    // Each thread works on its own copy of the transliterator; results must not differ or tear.
    const QStringList inputs{QStringLiteral("Привет мир"), QStringLiteral("ありがとう"), QStringLiteral("Ça va")};
    const QStringList expected{QStringLiteral("privet mir"), QStringLiteral("arigatou"), QStringLiteral("ca va")};
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const int which = (i + t) % 3;
                if (IOUtilities::getTransliteratedCopy(inputs[which]) != expected[which])
                    ++mismatches;
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

struct CopyRow
{
    const char *name;
    QString actual;
    QString expected;
};

class Copies : public ::testing::TestWithParam<CopyRow>
{
};

TEST_P(Copies, LeaveTheReceiverAlone) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Text, Copies,
    ::testing::Values(CopyRow{"stripped", IOUtilities::getStrippedCopy(QStringLiteral("Hi, YOU!")), QStringLiteral("hi you")},
                      CopyRow{"trimmed", IOUtilities::getTrimmedCopy(QStringLiteral(" x  y ")), QStringLiteral("x y")},
                      CopyRow{"spaces", IOUtilities::getStrippedSpacesCopy(QStringLiteral("a b c")), QStringLiteral("abc")},
                      CopyRow{"alphanumerics", IOUtilities::getStrippedAlphanumericsCopy(QStringLiteral("¿Qué?")),
                              QStringLiteral("¿é?")},
                      CopyRow{"escaped", IOUtilities::getEscapedSingleQuotesCopy(QStringLiteral("it's")), QStringLiteral("it''s")}),
    [](const auto &info) { return std::string(info.param.name); });

struct SearchRow
{
    const char *name;
    QString text;
    QString other;
    bool literal;
    bool insensitive;
};

class Search : public ::testing::TestWithParam<SearchRow>
{
};

TEST_P(Search, FindsAsAsked)
{
    EXPECT_EQ(IOUtilities::containsString(GetParam().text, GetParam().other), GetParam().literal);
    EXPECT_EQ(IOUtilities::containsStringInsensitive(GetParam().text, GetParam().other), GetParam().insensitive);
}

INSTANTIATE_TEST_SUITE_P(Text, Search,
    ::testing::Values(SearchRow{"diacritic_and_case", QStringLiteral("É"), QStringLiteral("e"), false, true},
                      SearchRow{"decomposed_accent", QStringLiteral("Cafe\u0301 noir"), QStringLiteral("CAFÉ"), false, true},
                      SearchRow{"exact", QStringLiteral("Hello world"), QStringLiteral("lo w"), true, true},
                      SearchRow{"case_only", QStringLiteral("Hello"), QStringLiteral("hello"), false, true},
                      SearchRow{"sharp_s_folds_to_ss", QStringLiteral("Straße"), QStringLiteral("STRASSE"), false, true},
                      SearchRow{"cyrillic_case", QStringLiteral("Привет"), QStringLiteral("ПРИВ"), false, true},
                      SearchRow{"japanese", QStringLiteral("私は学生です"), QStringLiteral("学生"), true, true},
                      SearchRow{"arabic", QStringLiteral("مرحبا بك"), QStringLiteral("بك"), true, true},
                      SearchRow{"absent", QStringLiteral("abc"), QStringLiteral("d"), false, false},
                      SearchRow{"empty_is_never_found", QStringLiteral("abc"), QString(), false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Text, WhiteSpaceIsNotEmpty)
{
    EXPECT_TRUE(IOUtilities::isEmpty(QString()));
    EXPECT_TRUE(IOUtilities::isEmpty(QStringLiteral("")));
    EXPECT_FALSE(IOUtilities::isEmpty(QStringLiteral(" ")));
}

} // namespace
