// The font registry: face names the app uses resolve to installed families and weights, and every
// script the courses show has a face in the fallback chain.
#include "kit/text/Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// One row asks for a face name and states what it must resolve to. The name field only labels the
// test, so it has to be unique in the table and made of letters, digits and underscores.
struct FaceCase
{
    const char *name;
    const char *face;
    const char *family;
    int weight;
    bool italic;
    // Tells a fallback from a real match: "HelveticaNeue" and "Papyrus-Bold" both give upright
    // Roboto at normal weight, and only this flag differs.
    bool known;
};

class FontRegistry : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FontRegistry, ResolvesFaceToInstalledFamily)
{
    const FaceCase &row = GetParam();
    const kit::Font::Face face = kit::Font::face(QString::fromUtf8(row.face));
    EXPECT_EQ(face.family, QString::fromUtf8(row.family));
    EXPECT_EQ(face.weight, row.weight);
    EXPECT_EQ(face.italic, row.italic);
    EXPECT_EQ(face.known, row.known);

    // The same string goes through named(), so the looked-up face and the font built from it are
    // checked against one row.
    const QFont font = kit::Font::named(QString::fromUtf8(row.face), 17);
    EXPECT_DOUBLE_EQ(kit::Font::size(font), 17);
    // The family is really installed: Qt did not substitute another one.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(row.family));
    // QFontInfo describes the font Qt matched, while QFont would just echo the request, so a
    // missing italic cut shows up here.
    EXPECT_EQ(QFontInfo(font).italic(), row.italic);
}

// Several names may share a result: CondensedBlack expects QFont::Bold, just as CondensedBold
// does. One unrecognised part is enough to lose the known flag: "HelveticaNeue-Wobbly" has a good
// family but still counts as unknown and gets the normal weight.
INSTANTIATE_TEST_SUITE_P(Faces, FontRegistry, ::testing::Values(
    FaceCase{"regular", "HelveticaNeue", "Roboto", QFont::Normal, false, true},
    FaceCase{"light", "HelveticaNeue-Light", "Roboto", QFont::Light, false, true},
    FaceCase{"bold", "HelveticaNeue-Bold", "Roboto", QFont::Bold, false, true},
    FaceCase{"medium", "HelveticaNeue-Medium", "Roboto", QFont::Medium, false, true},
    FaceCase{"thin", "HelveticaNeue-Thin", "Roboto", QFont::Thin, false, true},
    FaceCase{"ultra_light", "HelveticaNeue-UltraLight", "Roboto", QFont::ExtraLight, false, true},
    FaceCase{"italic", "HelveticaNeue-Italic", "Roboto", QFont::Normal, true, true},
    FaceCase{"bold_italic", "HelveticaNeue-BoldItalic", "Roboto", QFont::Bold, true, true},
    FaceCase{"light_italic", "HelveticaNeue-LightItalic", "Roboto", QFont::Light, true, true},
    FaceCase{"condensed_bold", "HelveticaNeue-CondensedBold", "Roboto Condensed", QFont::Bold, false, true},
    FaceCase{"condensed_black", "HelveticaNeue-CondensedBlack", "Roboto Condensed", QFont::Bold, false, true},
    FaceCase{"courier_bold", "Courier-Bold", "DejaVu Sans Mono", QFont::Bold, false, true},
    FaceCase{"courier", "Courier", "DejaVu Sans Mono", QFont::Normal, false, true},
    FaceCase{"unknown_face", "Papyrus-Bold", "Roboto", QFont::Normal, false, false},
    FaceCase{"unknown_weight", "HelveticaNeue-Wobbly", "Roboto", QFont::Normal, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FontRegistry, UnknownNameIsTheSystemFontOfThatSize)
{
    const QFont unknown = kit::Font::named(QStringLiteral("NoSuchFace"), 13);
    const QFont system = kit::Font::systemFont(13);
    // Compares the whole family list, so an unknown name must also bring the same fallback chain,
    // in the same order, as the system font.
    EXPECT_EQ(unknown.families(), system.families());
    EXPECT_EQ(unknown.weight(), system.weight());
    EXPECT_DOUBLE_EQ(kit::Font::size(unknown), 13);
}

struct ScriptCase
{
    const char *name;
    const char *sample;
};

class ScriptCoverage : public ::testing::TestWithParam<ScriptCase> {};

// Every character of each script is in some face of the chain, so nothing draws as an empty box.
TEST_P(ScriptCoverage, EveryCharacterHasAFace)
{
    const QFont font = kit::Font::named(QStringLiteral("HelveticaNeue"), 17);
    const QString text = QString::fromUtf8(GetParam().sample);
    // Goes by code points, because an emoji takes two UTF-16 units in a QString and neither half
    // alone has a glyph.
    for (const char32_t c : text.toUcs4()) {
        // A space draws nothing, so a face without one leaves no empty box.
        if (QChar::isSpace(c))
            continue;
        bool found = false;
        // The family must be installed before its metrics are asked. Qt would otherwise substitute
        // another font for the missing one, and the answer would be about that font.
        for (const QString &family : font.families())
            if (QFontDatabase::hasFamily(family) && QFontMetricsF(QFont(family)).inFontUcs4(c)) {
                found = true;
                break;
            }
        // An expectation, not an assertion, so the loop goes on and one run lists each uncovered
        // character of the sample.
        EXPECT_TRUE(found) << "no face for U+" << std::hex << uint(c);
    }
}

// Coverage is judged per code point. The flag at the end of the emoji row is two regional
// indicators, looked up separately, so the row does not show that they join into one flag.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptCoverage, ::testing::Values(
    ScriptCase{"latin_accents", "¿Dónde está la estación? Ça coûte 5 € — Größe"},
    ScriptCase{"cyrillic_greek", "Привет, как дела? Καλημέρα"},
    ScriptCase{"arabic", "مرحبا، كيف حالك؟"},
    ScriptCase{"persian", "سلام، حال شما چطور است؟"},
    ScriptCase{"hebrew", "שלום, מה שלומך?"},
    ScriptCase{"devanagari", "नमस्ते, आप कैसे हैं?"},
    ScriptCase{"bengali", "নমস্কার, আপনি কেমন আছেন?"},
    ScriptCase{"thai", "สวัสดีครับ คุณสบายดีไหม"},
    ScriptCase{"korean", "안녕하세요, 잘 지내세요?"},
    ScriptCase{"chinese", "你好，你今天好吗？"},
    ScriptCase{"japanese", "こんにちは、日本語を勉強しています。"},
    ScriptCase{"emoji", "👍🎉😀🇪🇸"}),
    [](const auto &row) { return std::string(row.param.name); });

// A text the system face cannot draw takes the first face of the chain that draws all of it, so a
// mark and its letter come from one face; Latin text keeps the system face.
struct TextFaceCase
{
    const char *name;
    const char16_t *text;
    // True when the text must stay in the system face, false when another face has to take over.
    bool systemFace;
};

class FaceForText : public ::testing::TestWithParam<TextFaceCase> {};

TEST_P(FaceForText, DrawsTheWholeTextInOneFace)
{
    const QString text = QString::fromUtf16(GetParam().text);
    const QFont font = kit::Font::systemFontForText(text, 20);
    EXPECT_DOUBLE_EQ(kit::Font::size(font), 20);
    const QString first = font.families().first();
    // Comparing two booleans catches both mistakes: Latin text that leaves the system face, and
    // Hangul that stays in it.
    EXPECT_EQ(first == kit::Font::systemFont(20).families().first(), GetParam().systemFace) << qPrintable(first);
    // A QRawFont is one physical font without fallback, so the checks below cannot pass on glyphs
    // borrowed from a later face of the chain.
    const QRawFont face = QRawFont::fromFont(QFont(first));
    for (const uint c : text.toUcs4())
        EXPECT_TRUE(face.supportsCharacter(c)) << qPrintable(first) << " lacks U+" << std::hex << c;
}

// The Arabic row is a letter extender plus a combining vowel sign, which must not be split between
// faces. The kana row mixes two sound marks with a kanji, so a face holding just one kind fails.
INSTANTIATE_TEST_SUITE_P(Texts, FaceForText, ::testing::Values(
    TextFaceCase{"latin", u"return", true},
    TextFaceCase{"arabic_vowel_sign_on_a_tatweel", u"ـَ", false},
    TextFaceCase{"hangul", u"스페이스", false},
    TextFaceCase{"kana_signs", u"゛゜小", false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
