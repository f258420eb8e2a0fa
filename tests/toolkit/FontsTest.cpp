/*
 * Checks how style numbers turn into fonts and how a font's attributes take part in measuring
 * text. A table pairs the styles 0 to 13 with a name suffix, and the parameterised test takes each
 * row through suffix, full face name and finished font, comparing the last with the font the kit
 * builds from the same name. Plain tests then cover numbers outside the table, the regular and
 * light shortcuts, and attributed text measured in a frame that has a different font.
 */
#include "toolkit/graphics/FontIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/text/Font.h"
#include "kit/text/TextFrame.h"

#include <gtest/gtest.h>

namespace {

struct StyleRow
{
    const char *name;
    int style;
    const char *suffix;
    int weight;
    bool italic;
    // True when the font's family is the one the kit gives HelveticaNeue-CondensedBold, so the
    // condensed cut is told by family and not by weight.
    bool condensed;
};

class FontStyles : public ::testing::TestWithParam<StyleRow>
{
};

TEST_P(FontStyles, NameAFaceOfTheFamily)
{
    const StyleRow &row = GetParam();
    // A null and an empty QString compare equal, so for style 0 this line alone would accept a
    // missing name; the isNull check after the out-of-range loop tells the two apart.
    EXPECT_EQ(KVXUtilities::getFontStyleNameFor(row.style), QString::fromLatin1(row.suffix));
    const QString faceName = QStringLiteral("HelveticaNeue") + QString::fromLatin1(row.suffix);
    const kit::Font::Face face = kit::Font::face(faceName);
    EXPECT_TRUE(face.known) << faceName.toStdString();
    const QFont font = KVXUtilities::fontWithStyle(row.style, 17);
    EXPECT_EQ(font, kit::Font::named(faceName, 17));
    EXPECT_EQ(font.weight(), row.weight);
    EXPECT_EQ(font.italic(), row.italic);
    EXPECT_EQ(font.family() == kit::Font::named("HelveticaNeue-CondensedBold", 17).family(), row.condensed);
    EXPECT_DOUBLE_EQ(kit::Font::size(font), 17);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontStyles,
    ::testing::Values(StyleRow{"regular", 0, "", QFont::Normal, false, false},
                      StyleRow{"bold", 1, "-Bold", QFont::Bold, false, false},
                      StyleRow{"bold_italic", 2, "-BoldItalic", QFont::Bold, true, false},
                      StyleRow{"condensed_black", 3, "-CondensedBlack", QFont::Bold, false, true},
                      StyleRow{"condensed_bold", 4, "-CondensedBold", QFont::Bold, false, true},
                      StyleRow{"italic", 5, "-Italic", QFont::Normal, true, false},
                      StyleRow{"light", 6, "-Light", QFont::Light, false, false},
                      StyleRow{"light_italic", 7, "-LightItalic", QFont::Light, true, false},
                      StyleRow{"medium", 8, "-Medium", QFont::Medium, false, false},
                      StyleRow{"medium_italic", 9, "-MediumItalic", QFont::Medium, true, false},
                      StyleRow{"ultra_light", 10, "-UltraLight", QFont::ExtraLight, false, false},
                      StyleRow{"ultra_light_italic", 11, "-UltraLightItalic", QFont::ExtraLight, true, false},
                      StyleRow{"thin", 12, "-Thin", QFont::Thin, false, false},
                      StyleRow{"thin_italic", 13, "-ThinItalic", QFont::Thin, true, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FontStyles, OutsideTheTableThereIsNoNameAndTheSystemFont)
{
    // -1 and 14 are the nearest numbers on either side of the table's 0 to 13.
    for (int style : {-1, 14, 100}) {
        EXPECT_TRUE(KVXUtilities::getFontStyleNameFor(style).isNull()) << style;
        EXPECT_EQ(KVXUtilities::fontWithStyle(style, 12), kit::Font::systemFont(12)) << style;
    }
    // Style 0 is the empty suffix, not "no face".
    EXPECT_FALSE(KVXUtilities::getFontStyleNameFor(0).isNull());
}

TEST(FontStyles, TheEverydayFacesAreRegularAndLight)
{
    EXPECT_EQ(KVXUtilities::regularFontWithSize(15), KVXUtilities::fontWithStyle(0, 15));
    EXPECT_EQ(KVXUtilities::lightFontWithSize(15), KVXUtilities::fontWithStyle(6, 15));
}

TEST(FontAttributes, MeasureTextInTheFont)
{
    const QFont small = KVXUtilities::regularFontWithSize(12);
    const QFont large = KVXUtilities::regularFontWithSize(24);
    const kit::AttributedString::Attributes attributes = IOUtilities::getAttributes(large);
    // Stops here when no font is set, since the next line dereferences the optional.
    ASSERT_TRUE(attributes.font.has_value());
    EXPECT_EQ(*attributes.font, large);
    EXPECT_FALSE(attributes.foregroundColor.has_value());
    // The attributes' font wins over the frame's own one when measuring.
    const QSizeF measured = kit::TextFrame::boundingSize(kit::AttributedString("Hello there", attributes), small, 0);
    EXPECT_EQ(measured, kit::TextFrame::boundingSize(QStringLiteral("Hello there"), large, 0));
    // Equality alone would also hold if measuring ignored fonts altogether; the greater width at
    // 24 than at 12 rules that out.
    EXPECT_GT(measured.width(), kit::TextFrame::boundingSize(QStringLiteral("Hello there"), small, 0).width());
}

} // namespace
