// Measuring and styling text with fonts: rounded sizes in Latin, CJK and Arabic, wrapping,
// a word's place in a label, and attributed texts built piece by piece.
#include "Printers.h"
#include "kit/foundation/Device.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/text/TextFrame.h"
#include "toolkit/labels/AttributedStringIOUtilities.h"
#include "toolkit/labels/AttributedStringKVXUtilities.h"
#include "toolkit/graphics/FontIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/text/StringKVXUtilities.h"
#include "toolkit/labels/StringsizeWithFont.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct ScriptRow
{
    const char *name;
    QString text;
};

class MeasuringScripts : public ::testing::TestWithParam<ScriptRow>
{
};

// Checks the rounding against the unrounded measurement, so no pixel sizes are written down that
// would depend on the fonts installed. An exact size of 81.3 by 26.4 has to come back as 82 by 27.
TEST_P(MeasuringScripts, SizesAreTheLaidOutSizeRoundedUp)
{
    const QString text = GetParam().text;
    const QFont font = KVXUtilities::fontWithStyle(6, 22);
    const QSizeF exact = IOUtilities::getSizeForFont(text, font);
    ASSERT_GT(exact.width(), 0);
    ASSERT_GT(exact.height(), 0);
    const QSizeF rounded = StringsizeWithFont::sizeWithMyFont(text, font);
    EXPECT_EQ(rounded, QSizeF(std::ceil(exact.width()), std::ceil(exact.height())));
    // Style 6 at size 22 is how the font above was made, so both ways of asking must agree
    // exactly.
    EXPECT_EQ(KVXUtilities::getSizeForFont(text, 6, 22), exact);
    // A larger size of the same face measures larger.
    EXPECT_GT(KVXUtilities::getSizeForFont(text, 6, 44).width(), exact.width() * 1.5);
}

// The text is doubled around a space, which gives a word wrap at about half the width a place to
// break in each script.
TEST_P(MeasuringScripts, WrappingAtHalfTheWidthTakesMoreLines)
{
    const QString text = GetParam().text + QLatin1Char(' ') + GetParam().text;
    const QFont font = KVXUtilities::fontWithStyle(0, 18);
    const QSizeF line = StringsizeWithFont::sizeWithMyFont(text, font);
    // Rounded down so that the limit is a whole number: a line of 201 gives 100. The wrapped width
    // is rounded up, so a fractional limit could be exceeded by rounding alone.
    const double width = std::floor(line.width() / 2);
    const QSizeF wrapped = StringsizeWithFont::sizeWithMyFont(text, font, width, kit::LineBreakMode::WordWrap);
    EXPECT_LE(wrapped.width(), width);
    // The 1 allows for rounding. A line of 21.3 rounds up to 22, while two lines make 42.6 and
    // round up to 43, one less than 2 * 22.
    EXPECT_GE(wrapped.height(), line.height() * 2 - 1);
    // A value that equals its own ceiling is a whole number, so this shows that wrapped sizes are
    // rounded up as well.
    EXPECT_EQ(wrapped.width(), std::ceil(wrapped.width()));
    EXPECT_EQ(wrapped.height(), std::ceil(wrapped.height()));
    // Within a height of one line only one line is counted.
    const QSizeF limited = StringsizeWithFont::sizeWithMyFont(text, font, QSizeF(width, line.height()));
    EXPECT_LE(limited.height(), line.height());
}

// The last argument turns the row's name into the test's suffix, so a failure reads ".../arabic"
// and not ".../2". GoogleTest wants these names unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, MeasuringScripts,
    ::testing::Values(ScriptRow{"latin", QStringLiteral("Ça va très bien")},
                      ScriptRow{"cjk", QStringLiteral("我们今天去学校学习中文")},
                      ScriptRow{"arabic", QStringLiteral("مرحبا بكم في الدرس")}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Measuring, EmptyTextHasNoSize)
{
    // A default QSizeF is the invalid size of -1 by -1, not 0 by 0, so callers that add up sizes
    // have to expect negative numbers here.
    EXPECT_EQ(IOUtilities::getSizeForFont(QString(), KVXUtilities::fontWithStyle(0, 18)), QSizeF());
}

// The target rect starts at x = 100, the middle of the canvas, so ink in the left half means that
// the text was drawn outside it.
TEST(Measuring, DrawingPutsInkInsideTheRectInTheColour)
{
    QImage canvas(200, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&canvas);
        StringsizeWithFont::drawInRect(QStringLiteral("Hello"), painter, QRectF(100, 10, 100, 40),
                                       KVXUtilities::fontWithStyle(1, 24), Qt::red);
    }
    int redLeft = 0;
    int redRight = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            // White fails on its green of 255, and so does a pale edge pixel: red blended half and
            // half with white has a green near 128. What is counted is nearly full red.
            if (c.red() > 200 && c.green() < 80)
                (x < 100 ? redLeft : redRight)++;
        }
    EXPECT_EQ(redLeft, 0);
    EXPECT_GT(redRight, 20);
}

// --- A word's place in a label.
TEST(FrameInLabel, LeftAlignedWordStartsAfterTheTextBeforeIt)
{
    kit::Label label(QRectF(0, 0, 300, 40));
    label.setFont(KVXUtilities::fontWithStyle(0, 20));
    label.setText(QStringLiteral("Hello big world"));
    const QRectF frame = IOUtilities::getFrameInLabel(QStringLiteral("world"), &label);
    // The offset is measured with the space before the word included, then rounded up as a whole.
    // Rounding the pieces separately could give another number.
    EXPECT_EQ(frame.x(), std::ceil(IOUtilities::getSizeForFont(QStringLiteral("Hello big "), label.font()).width()));
    EXPECT_EQ(frame.y(), 0);
    EXPECT_EQ(frame.width(), std::ceil(IOUtilities::getSizeForFont(QStringLiteral("world"), label.font()).width()));
    // With a single line the frame takes the label's full height, not the height of the glyphs.
    EXPECT_EQ(frame.height(), 40);
}

TEST(FrameInLabel, RightAlignedWordIsPlacedFromTheRightEdge)
{
    kit::Label label(QRectF(0, 0, 300, 40));
    label.setFont(KVXUtilities::fontWithStyle(0, 20));
    label.setTextAlignment(kit::TextAlignment::Right);
    label.setText(QStringLiteral("مرحبا بكم جدا"));
    const QRectF frame = IOUtilities::getFrameInLabel(QStringLiteral("بكم"), &label);
    const double after = std::ceil(IOUtilities::getSizeForFont(QStringLiteral(" جدا"), label.font()).width());
    // The offset is counted back from the label's right edge. If the text after the word in the
    // string measures 40 and the word 35, x is 300 - 40 - 35 = 225.
    EXPECT_EQ(frame.x(), 300 - after - frame.width());
    EXPECT_EQ(frame.y(), 0);
}

TEST(FrameInLabel, WordOnTheSecondLineSitsAtHalfTheHeight)
{
    kit::Label label(QRectF(0, 0, 120, 60));
    label.setFont(KVXUtilities::fontWithStyle(0, 20));
    label.setNumberOfLines(2);
    label.setText(QStringLiteral("Wonderful morning sunshine"));
    const QRectF frame = IOUtilities::getFrameInLabel(QStringLiteral("sunshine"), &label);
    const double before = std::ceil(IOUtilities::getSizeForFont(QStringLiteral("Wonderful morning "), label.font()).width());
    // Guards the premise: the word is expected on the second line because the text before it fills
    // the label's 120. With a font too narrow for that, the checks below would mean nothing, so
    // the test stops here.
    ASSERT_GE(before, 120);
    // Two lines share the height of 60, so the second one starts at 30 and is 30 high.
    EXPECT_EQ(frame.y(), 30);
    EXPECT_EQ(frame.height(), 30);
    // The label's width is taken off once for the line above: 175 of text before the word gives x
    // = 55.
    EXPECT_EQ(frame.x(), before - 120);
}

TEST(FrameInLabel, AbsentWordGivesTheNullRect)
{
    kit::Label label(QRectF(0, 0, 120, 60));
    label.setText(QStringLiteral("我们今天去学校"));
    EXPECT_TRUE(IOUtilities::getFrameInLabel(QStringLiteral("明天"), &label).isNull());
    // The same label with a word it does contain, which shows that the null rect comes from the
    // absence and not from the label's setup.
    EXPECT_FALSE(IOUtilities::getFrameInLabel(QStringLiteral("学校"), &label).isNull());
}

// --- Attributed texts.
TEST(AttributedText, PiecesCarryTheirFontColourAndExtras)
{
    const QFont bold = KVXUtilities::fontWithStyle(1, 18);
    kit::AttributedString text = IOUtilities::attributedString();
    EXPECT_TRUE(text.isEmpty());
    IOUtilities::appendText(text, QStringLiteral("plain "));
    IOUtilities::appendText(text, QStringLiteral("bold "), bold);
    kit::AttributedString::Attributes extra;
    extra.underlineStyle = kit::UnderlineStyle::Single;
    extra.foregroundColor = Qt::blue; // extras win over the colour argument
    IOUtilities::appendText(text, QStringLiteral("red "), bold, QColor(Qt::red));
    IOUtilities::appendText(text, QStringLiteral("blue"), bold, QColor(Qt::red), extra);
    // The pieces start at 0 ("plain "), 6 ("bold "), 11 ("red ") and 15 ("blue"); the indexes
    // below pick the first character of each piece.
    EXPECT_EQ(text.string(), QStringLiteral("plain bold red blue"));

    const auto plain = text.attributesAt(0);
    // An attribute that was not given stays unset instead of getting a default, so a piece without
    // a font can be told from one with a font.
    EXPECT_FALSE(plain.font);
    EXPECT_FALSE(plain.foregroundColor);
    EXPECT_EQ(text.attributesAt(6).font, bold);
    EXPECT_FALSE(text.attributesAt(6).foregroundColor);
    EXPECT_EQ(text.attributesAt(11).foregroundColor, QColor(Qt::red));
    EXPECT_EQ(text.attributesAt(15).foregroundColor, QColor(Qt::blue));
    EXPECT_EQ(text.attributesAt(15).underlineStyle, kit::UnderlineStyle::Single);
    EXPECT_EQ(text.attributesAt(15).font, bold);
}

TEST(AttributedText, WithoutAFontColourAndExtrasAreIgnored)
{
    kit::AttributedString text;
    kit::AttributedString::Attributes extra;
    extra.kern = 3;
    // The font argument decides: with nullopt there, both the red and the kern of 3 are dropped
    // and the text is appended bare.
    IOUtilities::appendText(text, QStringLiteral("bare"), std::nullopt, QColor(Qt::red), extra);
    EXPECT_FALSE(text.attributesAt(0).foregroundColor);
    EXPECT_FALSE(text.attributesAt(0).kern);
}

TEST(AttributedText, MissingPartsGiveNothing)
{
    const QFont font = KVXUtilities::fontWithStyle(0, 12);
    // Text, font and colour are left out in turn, and one missing part is enough to get no result.
    EXPECT_FALSE(KVXUtilities::attributedStringWithText(QString(), font, QColor(Qt::red)));
    EXPECT_FALSE(KVXUtilities::attributedStringWithText(QStringLiteral("a"), std::nullopt, QColor(Qt::red)));
    EXPECT_FALSE(KVXUtilities::attributedStringWithText(QStringLiteral("a"), font, std::nullopt));
    const auto made = KVXUtilities::attributedStringWithText(QStringLiteral("a"), font, QColor(Qt::red));
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->attributesAt(0).font, font);
    EXPECT_EQ(made->attributesAt(0).foregroundColor, QColor(Qt::red));
}

struct PlaceholderRow
{
    const char *name;
    kit::Device::Class device;
    double size;
};

class AttributedPlaceholder : public ::testing::TestWithParam<PlaceholderRow>
{
protected:
    // Runs before the test body, so the row's device class is already current when the placeholder
    // text picks its font size.
    void SetUp() override { kit::Device::setCurrent(GetParam().device); }
};

TEST_P(AttributedPlaceholder, LightFontByDeviceInHalfWhite)
{
    const auto text = KVXUtilities::attributedStringWithText(QStringLiteral("E-mail"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->attributesAt(0).font, KVXUtilities::lightFontWithSize(GetParam().size));
    const QColor colour = *text->attributesAt(0).foregroundColor;
    // rgb() reports the colour as opaque, so the half-transparent white equals plain white here
    // and the alpha needs its own check.
    EXPECT_EQ(colour.rgb(), QColor(Qt::white).rgb());
    // The tolerance covers an alpha kept in whole steps, such as 128 / 255 = 0.502.
    EXPECT_NEAR(colour.alphaF(), 0.5, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Devices, AttributedPlaceholder,
    ::testing::Values(PlaceholderRow{"phone", kit::Device::Class::Phone, 18},
                      PlaceholderRow{"phone4", kit::Device::Class::Phone4, 18},
                      PlaceholderRow{"pad", kit::Device::Class::Pad, 24}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
