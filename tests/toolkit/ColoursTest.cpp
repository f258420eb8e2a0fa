/*
 * Pins down what the toolkit's colour helpers return: a named palette, colours read from
 * hexadecimal text or built from components, one-colour images, and questions about and shades of
 * a given colour. The larger suites are tables: a row struct carries the input and the expected
 * answer, the fixture hands the row to one test body, and the row's name ends the name of the
 * test. Cases that need no table reuse the suite name in a plain TEST.
 */
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/ColorRGBValues.h"

#include "kit/foundation/Device.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QHash>
#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this through the argument's own namespace, so it has to stand in the global one
// with QColor, outside the unnamed namespace below. Red, green and blue print as 0 to 255, alpha
// as a fraction.
inline void PrintTo(const QColor &colour, std::ostream *out)
{
    // An invalid QColor still reports zero components and full alpha, so without this branch it
    // would print just like opaque black.
    if (!colour.isValid()) {
        *out << "QColor(invalid)";
        return;
    }
    *out << "QColor(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ", " << colour.alphaF() << ")";
}

namespace {

struct PaletteRow
{
    const char *name;
    // A pointer to the getter, so the colour is made inside the running test and not while the
    // table is built.
    QColor (*colour)();
};

void PrintTo(const PaletteRow &row, std::ostream *out) { *out << row.name; }

class Palette : public ::testing::TestWithParam<PaletteRow>
{
};

// What a screen shows where a view is filled with the colour: read back from the window at the
// device scale, over a black and over a white screen.
TEST_P(Palette, AViewFilledWithItShowsExactlyItOverAnyBackground)
{
    const QColor colour = GetParam().colour();
    for (const QColor backdrop : {QColor(Qt::black), QColor(Qt::white)}) {
        kit::Window window(kit::Device::Class::Phone);
        auto *root = new kit::View;
        root->setBackgroundColor(backdrop);
        window.setRootView(root);
        auto *fill = new kit::View(QRectF(20, 20, 40, 40));
        fill->setBackgroundColor(colour);
        root->addSubview(fill);
        // At two pixels to the point this is the centre of the fill, which spans 20 to 60 points
        // both ways, well away from its edges.
        const QColor shown = window.renderImage().pixelColor(80, 80); // (40, 40) in points
        // Alpha is compared too, so a palette colour has to be opaque: a translucent one would mix
        // with the backdrop and differ over black or over white.
        EXPECT_EQ(shown.rgba(), colour.rgba()) << "over " << qPrintable(backdrop.name()) << ": shows "
                                              << qPrintable(shown.name(QColor::HexArgb));
    }
}

const PaletteRow kPalette[] = {
    {"yellow", KVXUtilities::getYellowColor},
    {"orange", KVXUtilities::getOrangeColor},
    {"blue", KVXUtilities::getBlueColor},
    {"light_blue", KVXUtilities::getLightBlueColor},
    {"very_light_blue", KVXUtilities::getVeryLightBlueColor},
    {"green", KVXUtilities::getGreenColor},
    {"dark_green", KVXUtilities::getDarkGreenColor},
    {"very_dark_green", KVXUtilities::getVeryDarkGreenColor},
    {"red", KVXUtilities::getRedColor},
    {"dark_red", KVXUtilities::getDarkRedColor},
    {"very_dark_red", KVXUtilities::getVeryDarkRedColor},
    {"cyan", KVXUtilities::getCyanColor},
    {"dark_cyan", KVXUtilities::getDarkCyanColor},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Colours, Palette, ::testing::ValuesIn(kPalette),
                         [](const auto &row) { return std::string(row.param.name); });

// Screens tell states apart by these colours (the loading dots pulse in one and hop in another);
// two names sharing a colour would hide that difference.
TEST(Palette, NoTwoNamesShareAColour)
{
    QHash<QRgb, const char *> seen;
    for (const PaletteRow &row : kPalette) {
        // rgb() leaves the alpha out, so two colours that differ only in alpha count as the same.
        const QRgb rgb = row.colour().rgb();
        // The message is evaluated only when the check fails, so the lookup in it runs only for a
        // key that is present.
        EXPECT_FALSE(seen.contains(rgb)) << row.name << " is the same as " << seen.value(rgb);
        seen.insert(rgb, row.name);
    }
}

struct HexRow
{
    const char *name;
    QString text;
    QColor colour; // invalid: no colour
};

class HexColour : public ::testing::TestWithParam<HexRow>
{
};

// QColor's comparison includes validity, so a row without a colour passes only on an invalid
// result, not on black. In the short form each digit is doubled: F80 becomes FF, 88, 00, which is
// 255, 136, 0.
TEST_P(HexColour, ReadsTheString) { EXPECT_EQ(IOUtilities::colorWithHexString(GetParam().text), GetParam().colour); }

// "#GG8800" and "#FF 800" are as long as a good long form, so only a check of the digits
// themselves can turn them away.
INSTANTIATE_TEST_SUITE_P(Colours, HexColour,
    ::testing::Values(HexRow{"short_without_hash", "F80", QColor(255, 136, 0)},
                      HexRow{"short_with_hash", "#F80", QColor(255, 136, 0)},
                      HexRow{"long_without_hash", "FF8800", QColor(255, 136, 0)},
                      HexRow{"long_with_hash", "#FF8800", QColor(255, 136, 0)},
                      HexRow{"lower_case", "#01a9b0", QColor(1, 169, 176)},
                      HexRow{"empty_is_no_colour", "", QColor()},
                      HexRow{"hash_alone", "#", QColor()},
                      HexRow{"eight_digits_are_not_a_form", "#FF8800CC", QColor()},
                      HexRow{"five_digits", "FF880", QColor()},
                      HexRow{"not_hexadecimal", "#GG8800", QColor()},
                      HexRow{"blank_inside", "#FF 800", QColor()}),
    [](const auto &row) { return std::string(row.param.name); });

// The table's tests are registered as Colours/HexColour, so a plain TEST can use the bare name
// without clashing with the fixture.
TEST(HexColour, KeepsTheAlphaGiven)
{
    const QColor colour = IOUtilities::colorWithHexString("#2670CF", 0.4);
    // rgb() reports full alpha whatever the colour holds, so this line compares the three
    // components alone and the next one the alpha.
    EXPECT_EQ(colour.rgb(), QColor(38, 112, 207).rgb());
    EXPECT_NEAR(colour.alphaF(), 0.4, 1e-4);
}

TEST(HexColour, WidensOnlyTheThreeDigitForm)
{
    EXPECT_EQ(IOUtilities::hexStringTransformFromThreeCharacters("#F80"), "#FF8800");
    EXPECT_EQ(IOUtilities::hexStringTransformFromThreeCharacters("#FF8800"), "#FF8800");
    // The hash is part of the form: without it the three digits come back as given, so a caller
    // who wants them widened adds the hash first.
    EXPECT_EQ(IOUtilities::hexStringTransformFromThreeCharacters("F80"), "F80");
    EXPECT_EQ(IOUtilities::hexStringTransformFromThreeCharacters(""), "");
}

TEST(HexColour, ReadsUnsignedValuesAsFarAsTheDigitsGo)
{
    EXPECT_EQ(IOUtilities::hexValueToUnsigned("0xFF"), 255u);
    EXPECT_EQ(IOUtilities::hexValueToUnsigned("0x1G"), 1u);
    // No digit after the prefix gives 0, so the result alone does not tell bad text from a real
    // zero.
    EXPECT_EQ(IOUtilities::hexValueToUnsigned("0xGG"), 0u);
    EXPECT_EQ(IOUtilities::hexValueToUnsigned(""), 0u);
    // Ten digits do not fit in 32 bits. The result stops at the largest value instead of wrapping
    // to 0x34567890.
    EXPECT_EQ(IOUtilities::hexValueToUnsigned("0x1234567890"), 0xFFFFFFFFu);
}

TEST(ComponentColours, DivideBy255AndKeepTheAlpha)
{
    EXPECT_EQ(IOUtilities::easyColorWithRed(253, 242, 63), QColor(253, 242, 63));
    // Components may be fractions: 127.5 / 255 is 0.5. Rounding to 128 first would give 0.502,
    // outside the tolerance of 1e-4.
    const QColor half = IOUtilities::easyColorWithRed(0, 127.5, 255, 0.5);
    EXPECT_NEAR(half.greenF(), 0.5, 1e-4);
    EXPECT_NEAR(half.alphaF(), 0.5, 1e-4);
    // The last argument is a fraction even here, so 1 means opaque and not 1 of 255.
    EXPECT_EQ(IOUtilities::colorWith8BitRed(1, 110, 115, 1), QColor(1, 110, 115));
    // A quarter of 255 is 63.75, which reads back as 64.
    EXPECT_EQ(IOUtilities::blackColorWithAlpha(0.25).rgba(), qRgba(0, 0, 0, 64));
    EXPECT_EQ(IOUtilities::whiteColorWithAlpha(1), QColor(Qt::white));
}

TEST(Swatch, FillsTheSizeAtScaleOne)
{
    const kit::Image swatch = IOUtilities::getImageWithSize(KVXUtilities::getCyanColor(), QSizeF(12, 5));
    // Stops the test here on a null image, before the pixel reads below.
    ASSERT_FALSE(swatch.isNull());
    EXPECT_EQ(swatch.scale(), 1.0);
    EXPECT_EQ(swatch.pixels().size(), QSize(12, 5));
    // The last column and row of 12 x 5, so the fill has to reach the far corner.
    EXPECT_EQ(swatch.pixels().pixelColor(11, 4), KVXUtilities::getCyanColor());
    // A zero or negative side gives a null image.
    EXPECT_TRUE(IOUtilities::getImageWithSize(Qt::red, QSizeF(0, 5)).isNull());
    EXPECT_TRUE(IOUtilities::getImageWithSize(Qt::red, QSizeF(-3, 5)).isNull());
}

struct ComponentRow
{
    const char *name;
    QColor colour;
    bool lighter;
    bool clear;
};

class ComponentTests : public ::testing::TestWithParam<ComponentRow>
{
};

TEST_P(ComponentTests, AnswerFromTheComponents)
{
    EXPECT_EQ(RGBValues::isLighterColor(GetParam().colour), GetParam().lighter);
    EXPECT_EQ(RGBValues::isClearColor(GetParam().colour), GetParam().clear);
}

// The two transparent rows differ only in their components: Qt::transparent is black with alpha 0
// and counts as clear, white with alpha 0 does not. Being clear therefore takes more than a zero
// alpha, and being light does not depend on alpha.
INSTANTIATE_TEST_SUITE_P(Colours, ComponentTests,
    ::testing::Values(ComponentRow{"pure_red_is_dark", QColor(255, 0, 0), false, false},
                      ComponentRow{"yellow_is_light", QColor(255, 255, 0), true, false},
                      ComponentRow{"mid_grey_counts_as_light", QColor::fromRgbF(0.5f, 0.5f, 0.5f), true, false},
                      ComponentRow{"clear", QColor(Qt::transparent), false, true},
                      ComponentRow{"transparent_white_is_not_clear", QColor(255, 255, 255, 0), true, false},
                      ComponentRow{"black", QColor(Qt::black), false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ComponentTests, GettersReadRedGreenBlueAlpha)
{
    // Four different values, so a getter that read the wrong component would show.
    const QColor colour = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.125f);
    EXPECT_NEAR(RGBValues::red(colour), 0.25, 1e-4);
    EXPECT_NEAR(RGBValues::green(colour), 0.5, 1e-4);
    EXPECT_NEAR(RGBValues::blue(colour), 0.75, 1e-4);
    EXPECT_NEAR(RGBValues::alpha(colour), 0.125, 1e-4);
    // A colour made in another model still reads as red, green and blue.
    EXPECT_NEAR(RGBValues::red(QColor::fromHsvF(0, 1, 1)), 1, 1e-4);
}

struct ShadeRow
{
    const char *name;
    QColor colour;
    // Lets the lighter and darker rows share one test body.
    QColor (*shade)(const QColor &);
    double brightness; // expected HSV value
    double alpha;
};

class Shades : public ::testing::TestWithParam<ShadeRow>
{
};

TEST_P(Shades, ScaleTheBrightnessOnly)
{
    const ShadeRow &row = GetParam();
    const QColor shaded = row.shade(row.colour);
    ASSERT_TRUE(shaded.isValid());
    // The tolerance is just over half an 8-bit step, 0.5 / 255 = 0.00196.
    EXPECT_NEAR(shaded.valueF(), row.brightness, 2e-3);
    EXPECT_NEAR(shaded.alphaF(), row.alpha, 1e-3);
    // Greys have no hue (Qt reports -1), so hue and saturation are compared only for colours that
    // have one.
    if (row.colour.hsvSaturationF() > 0 && row.colour != QColor(Qt::white) && row.colour != QColor(Qt::black)) {
        EXPECT_NEAR(shaded.hsvHueF(), row.colour.hsvHueF(), 2e-3);
        EXPECT_NEAR(shaded.hsvSaturationF(), row.colour.hsvSaturationF(), 2e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, Shades,
    ::testing::Values(
        ShadeRow{"lighter_times_1_3", QColor::fromHsvF(0.6f, 0.5f, 0.5f), RGBValues::lighterColor, 0.65, 1},
        ShadeRow{"lighter_caps_at_one", QColor::fromHsvF(0.3f, 0.8f, 0.9f, 0.5f), RGBValues::lighterColor, 1.0, 0.5},
        ShadeRow{"darker_times_0_75", QColor::fromHsvF(0.1f, 1.0f, 0.8f), RGBValues::darkerColor, 0.6, 1},
        ShadeRow{"darker_keeps_alpha", QColor::fromHsvF(0.9f, 0.4f, 0.4f, 0.3f), RGBValues::darkerColor, 0.3, 0.3},
        ShadeRow{"lighter_of_white_is_near_white", QColor(Qt::white), RGBValues::lighterColor, 0.99, 1},
        ShadeRow{"darker_of_white_is_near_white_too", QColor(Qt::white), RGBValues::darkerColor, 0.99, 1},
        ShadeRow{"darker_of_black_is_near_black", QColor(Qt::black), RGBValues::darkerColor, 0.01, 1},
        ShadeRow{"lighter_of_black_is_near_black_too", QColor(Qt::black), RGBValues::lighterColor, 0.01, 1},
        ShadeRow{"lighter_of_grey", QColor::fromRgbF(0.5f, 0.5f, 0.5f), RGBValues::lighterColor, 0.65, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Shades, WhiteAndBlackBecomeGreysNotThemselves)
{
    EXPECT_NE(RGBValues::lighterColor(Qt::white), QColor(Qt::white));
    // The table skips saturation for white, so it is checked here: the result must be a plain grey
    // without a tint.
    EXPECT_EQ(RGBValues::lighterColor(Qt::white).hsvSaturationF(), 0);
    EXPECT_NE(RGBValues::darkerColor(Qt::black), QColor(Qt::black));
}

TEST(Shades, NoColourGivesNoColour)
{
    // An invalid colour must not be taken for black, which would come back as a valid dark grey.
    EXPECT_FALSE(RGBValues::lighterColor(QColor()).isValid());
    EXPECT_FALSE(RGBValues::darkerColor(QColor()).isValid());
}

} // namespace
