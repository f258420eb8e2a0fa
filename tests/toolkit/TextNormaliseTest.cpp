#include "toolkit/text/StringIOUtilities.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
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
    [](const auto &row) { return std::string(row.param.name); });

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
    [](const auto &row) { return std::string(row.param.name); });

// ICU's chain itself, built here for every text: the app's transliteration spells Latin-script
// text in ASCII without it, and must give exactly what the chain gives.
QString throughIcuChain(const QString &text)
{
    static const std::unique_ptr<icu::Transliterator> chain = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString(u"Any-Latin; Latin-ASCII; Any-Lower"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!chain)
        return QStringLiteral("(no ICU chain)");
    icu::UnicodeString buffer(reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()));
    chain->transliterate(buffer);
    return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
}

struct ChainRow
{
    const char *name;
    QString input;
};

void PrintTo(const ChainRow &row, std::ostream *out) { *out << row.name; }

class TransliterationAsIcuChain : public ::testing::TestWithParam<ChainRow>
{
};

TEST_P(TransliterationAsIcuChain, GivesWhatTheChainGives)
{
    QString text = GetParam().input;
    IOUtilities::transliterate(text);
    EXPECT_EQ(text, throughIcuChain(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(Text, TransliterationAsIcuChain,
    ::testing::Values(
        ChainRow{"spanish_question_and_exclamation", QStringLiteral("¿Dónde está la estación? ¡Olé, niño!")},
        ChainRow{"french_ligature_and_guillemets", QStringLiteral("L’œuvre « été » à Noël — très…")},
        ChainRow{"german_sharp_s_both_cases", QStringLiteral("Äußerst GRÜẞE aus der Straße")},
        ChainRow{"nordic_and_polish_letters", QStringLiteral("Øresund Æble Þór Łódź ðý Đặng")},
        ChainRow{"vietnamese_stacked_accents", QStringLiteral("Tiếng Việt có dấu: Người ơi, Ừ, ĐỒNG")},
        ChainRow{"decomposed_accents", QStringLiteral("Cafe\u0301 nin\u0303o A\u030A")},
        ChainRow{"stacked_marks_in_any_order", QStringLiteral("a\u0323\u0302\u0301 e\u0301\u0323")},
        ChainRow{"marks_on_digits", QStringLiteral("1\u0303 2\u0301\u0302")},
        ChainRow{"mark_after_a_space", QStringLiteral("a \u0301b")},
        ChainRow{"mark_at_the_start", QStringLiteral("\u0301ab")},
        ChainRow{"mark_after_punctuation", QStringLiteral("?\u0301 !\u0308")},
        ChainRow{"mark_after_a_spelled_letter", QStringLiteral("ß\u0301 ø\u0301 Ǿ")},
        ChainRow{"marks_that_compose_symbols", QStringLiteral("=\u0338 <\u0338 >\u0338")},
        ChainRow{"turkish_dotted_and_dotless_i", QStringLiteral("İstanbul ılık IŞIK")},
        ChainRow{"ligature_letters", QStringLiteral("ﬁne ﬂow Ĳssel ǆ ŉ")},
        ChainRow{"quotes_of_every_kind", QStringLiteral("“quoted” ‘single’ „low‟ ‹a› ‚b‛ 5′ 6″")},
        ChainRow{"dashes_and_spaces", QStringLiteral("a–b—c‐d\u00A0e\u2009f\u202Fg\u3000h")},
        ChainRow{"arithmetic_signs", QStringLiteral("3×4÷2 ±1")},
        ChainRow{"full_width_latin", QStringLiteral("Ｈｅｌｌｏ， ｗｏｒｌｄ！")},
        ChainRow{"digits_and_fractions", QStringLiteral("½ ² ① ٣ 10%")},
        ChainRow{"mathematical_letters", QStringLiteral("𝐀𝐁𝐂 ℌ K")},
        ChainRow{"latin_with_cyrillic", QStringLiteral("café Привет ёж")},
        ChainRow{"latin_with_greek", QStringLiteral("Ελλάδα été ΣΑΣ όσος")},
        ChainRow{"latin_with_korean", QStringLiteral("한국어 café")},
        ChainRow{"latin_with_arabic", QStringLiteral("مرحبا café؟")},
        ChainRow{"latin_with_japanese", QStringLiteral("カフェ café 東京ー")},
        ChainRow{"cyrillic_mark_on_latin", QStringLiteral("e\u0483 a\u0301")},
        ChainRow{"emoji_with_modifier", QStringLiteral("café 👍🏽 ❤️")},
        ChainRow{"joiners", QStringLiteral("e\u200Dé a\u034Fb")},
        ChainRow{"lone_surrogate", QString(QChar(0xD800)) + QStringLiteral("é")}),
    [](const auto &row) { return std::string(row.param.name); });

// Every character the app's spelling of Latin-script text may take (Latin, common or inherited
// script) alone, carrying an accent and as an accent; every other character alone, which goes
// through ICU's two halves of the chain. The same as the whole chain, one by one.
TEST(TransliterationAsIcuChain, EveryCharacter)
{
    QStringList differing;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        const int8_t type = u_charType(UChar32(c));
        if (type == U_UNASSIGNED || type == U_SURROGATE || type == U_PRIVATE_USE_CHAR)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &status);
        const QString character = QString::fromUcs4(&c, 1);
        QStringList inputs{character};
        if (script == USCRIPT_LATIN || script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
            inputs << QStringLiteral("E") + character << character + QChar(0x0301);
        for (const QString &input : inputs) {
            QString text = input;
            IOUtilities::transliterate(text);
            const QString expected = throughIcuChain(input);
            if (text != expected && differing.size() < 20)
                differing << QStringLiteral("U+%1 in \"%2\": \"%3\", the chain \"%4\"")
                                 .arg(quint32(c), 4, 16, QLatin1Char('0')).arg(input, text, expected);
        }
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.join(QLatin1Char('\n')).toStdString();
}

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
    [](const auto &row) { return std::string(row.param.name); });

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
    [](const auto &row) { return std::string(row.param.name); });

TEST(Text, WhiteSpaceIsNotEmpty)
{
    EXPECT_TRUE(IOUtilities::isEmpty(QString()));
    EXPECT_TRUE(IOUtilities::isEmpty(QStringLiteral("")));
    EXPECT_FALSE(IOUtilities::isEmpty(QStringLiteral(" ")));
}

} // namespace
