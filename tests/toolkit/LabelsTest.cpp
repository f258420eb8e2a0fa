// Labels in the app's manner: constructors of the class asked for, auto-shrink, the pop around the
// text's middle per device class, and DefaultLabel's reading direction.
#include "kit/foundation/Device.h"
#include "kit/text/Font.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(Labels, ConstructorsMakeTheClassAskedForWithAutoshrink)
{
    // Set before the label is made, because DefaultLabel picks its alignment in its constructor.
    MultiLang::setMotherLanguage(LanguageTable::kArabic);
    // The template argument picks the class, and a size instead of a rectangle places the label at
    // the origin. The label gets no parent view here, so the unique_ptr has to delete it.
    std::unique_ptr<DefaultLabel> label(IOUtilities::labelWithText<DefaultLabel>(QStringLiteral("مرحبا"), QSizeF(120, 30)));
    EXPECT_EQ(label->frame(), QRectF(0, 0, 120, 30));
    EXPECT_EQ(label->text(), QStringLiteral("مرحبا"));
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    EXPECT_DOUBLE_EQ(label->minimumScaleFactor(), 0.5);
    EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Right); // DefaultLabel's own initialiser ran

    std::unique_ptr<kit::Label> plain(IOUtilities::labelWithFrame(QRectF(5, 6, 7, 8)));
    EXPECT_TRUE(plain->text().isEmpty());
    EXPECT_EQ(plain->frame(), QRectF(5, 6, 7, 8));
    EXPECT_TRUE(plain->adjustsFontSizeToFitWidth());
    // The mother language is shared by the whole process, so it is put back for the tests that run
    // after this one.
    MultiLang::setMotherLanguage(LanguageTable::kEnglish);
}

TEST(Labels, LongTextShrinksToFitButNotBelowTheFactor)
{
    std::unique_ptr<kit::Label> label(IOUtilities::labelWithText(QStringLiteral("Continue with the lesson"), QSizeF(180, 30)));
    KVXUtilities::setFontWithStyle(label.get(), 6, 22);
    // Below 1 shows that the text was too wide at full size and had to shrink. At least 0.5 and
    // not cut shows that the default factor left enough room for all of it.
    EXPECT_LT(label->textFrame().scale(), 1.0);
    EXPECT_GE(label->textFrame().scale(), 0.5);
    EXPECT_FALSE(label->textFrame().isTruncated());

    IOUtilities::enableAutoshrinkWithScaleFactor(label.get(), 0.9);
    // The same text needs a scale below 0.9 to fit, so shrinking stops at the new limit. The small
    // allowance covers floating-point error.
    EXPECT_GE(label->textFrame().scale(), 0.9 - 1e-9);
    EXPECT_TRUE(label->textFrame().isTruncated()); // 0.9 is not enough room: the tail is cut instead
}

TEST(Labels, FontByStyleKeepsTheSizeAndTurnsAutoshrinkOn)
{
    kit::Label label(QRectF(0, 0, 100, 20));
    // The size comes from the font the label already has, so it must be set before setLightFont,
    // which changes the style and keeps the 17.
    label.setFont(kit::Font::systemFont(17));
    KVXUtilities::setLightFont(&label);
    EXPECT_DOUBLE_EQ(kit::Font::size(label.font()), 17);
    // The light font is style 6, so asking for that style at size 17 must give the same font.
    EXPECT_EQ(label.font(), KVXUtilities::fontWithStyle(6, 17));
    EXPECT_TRUE(label.adjustsFontSizeToFitWidth());
    KVXUtilities::setFontWithStyle(&label, 1, 30);
    EXPECT_EQ(label.font(), KVXUtilities::fontWithStyle(1, 30));
}

TEST(Labels, TextSizeIsZeroWithoutText)
{
    kit::Label label(QRectF(0, 0, 100, 20));
    // A label without text gives a default QSizeF, which in Qt is -1 by -1 and not 0 by 0. Code
    // that wants to detect the case has to compare with QSizeF().
    EXPECT_EQ(IOUtilities::getTextSize(&label), QSizeF());
    label.setText(QStringLiteral("Hello"));
    EXPECT_GT(IOUtilities::getTextSize(&label).width(), 10);
}

TEST(Labels, TransitionCrossFadesToTheNewText)
{
    // The clock is created before the animation starts, so that the fade runs on virtual time and
    // the test does not have to wait.
    kit::testing::VirtualClock clock;
    kit::Label label(QRectF(0, 0, 100, 20));
    label.setText(QStringLiteral("old"));
    IOUtilities::transitionWithText(&label, QStringLiteral("new"));
    // The label holds the new text at once; the fade concerns only what is shown, and it is over
    // by 0.31 s.
    EXPECT_EQ(label.text(), QStringLiteral("new"));
    EXPECT_TRUE(label.layer()->hasAnimations());
    clock.advance(0.31);
    EXPECT_FALSE(label.layer()->hasAnimations());
}

// --- Pop: the anchor sits in the middle of the text; the growth is 40 points (80 on a pad).
struct PopRow
{
    const char *name;
    kit::Device::Class device;
    kit::TextAlignment alignment;
    double width;
    // The growth in points divided by the label's width, plus 1. A wide label therefore grows by a
    // smaller factor than a narrow one.
    double expectedScale;
};

class LabelPop : public ::testing::TestWithParam<PopRow>
{
protected:
    // The device class is a global setting and decides the growth, so it is set before the test
    // body makes its label.
    void SetUp() override { kit::Device::setCurrent(GetParam().device); }
};

TEST_P(LabelPop, GrowsAroundTheMiddleOfTheTextAndSettlesBack)
{
    const PopRow &row = GetParam();
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 400, 400));
    auto *label = IOUtilities::labelWithText(QStringLiteral("Hello"), QRectF(30, 40, row.width, 30));
    root.addSubview(label);
    label->setTextAlignment(row.alignment);
    // Half the text's width, which is where its middle lies when the text starts at the left edge.
    // For a text 60 wide in a label of 200 this is 30: the anchor is 30 / 200 = 0.15 at the left
    // and 170 / 200 = 0.85 at the right. Natural alignment counts as left here.
    const double t = IOUtilities::getTextSize(label).width() / 2;
    double anchor = t / row.width;
    if (row.alignment == kit::TextAlignment::Right)
        anchor = (row.width - t) / row.width;
    else if (row.alignment == kit::TextAlignment::Center)
        anchor = 0.5;

    IOUtilities::pop(label);
    EXPECT_DOUBLE_EQ(label->layer()->anchorPoint().x(), anchor);
    EXPECT_DOUBLE_EQ(label->layer()->anchorPoint().y(), 0.5);
    // Moving the anchor does not move the label: its anchor sits where that point of it was.
    EXPECT_EQ(label->bounds().size(), QSizeF(row.width, 30));
    // A layer is placed by its anchor point, so the centre has to move together with the anchor or
    // the label would jump. Down the label the anchor stays in the middle: 40 + 15 = 55.
    EXPECT_DOUBLE_EQ(label->center().x(), 30 + anchor * row.width);
    EXPECT_DOUBLE_EQ(label->center().y(), 55);
    // The transform already holds the end value of the growth, although the animation towards it
    // has only started.
    EXPECT_DOUBLE_EQ(label->transform().m11(), row.expectedScale);
    EXPECT_DOUBLE_EQ(label->transform().m22(), row.expectedScale);

    clock.advance(0.31); // the first half is over: now shrinking back
    EXPECT_EQ(label->transform(), QTransform());
    // The time is advanced in two steps so that the state between the halves can be checked. Only
    // after the second half does the anchor return to the middle, and the frame must then be
    // exactly the first one.
    clock.advance(0.31);
    EXPECT_FALSE(label->layer()->hasAnimations());
    EXPECT_EQ(label->layer()->anchorPoint(), QPointF(0.5, 0.5));
    EXPECT_EQ(label->frame(), QRectF(30, 40, row.width, 30));
}

// A phone grows by 40 points and a pad by 80: 1 + 40 / 200 = 1.2 and 1 + 80 / 200 = 1.4. The pad
// label of 400 gives 1.2 again, and the phone label of 100 gives 1.4.
INSTANTIATE_TEST_SUITE_P(Devices, LabelPop,
    ::testing::Values(PopRow{"phone_right", kit::Device::Class::Phone, kit::TextAlignment::Right, 200, 1.2},
                      PopRow{"phone4_left", kit::Device::Class::Phone4, kit::TextAlignment::Left, 200, 1.2},
                      PopRow{"pad_right", kit::Device::Class::Pad, kit::TextAlignment::Right, 200, 1.4},
                      PopRow{"pad_centred", kit::Device::Class::Pad, kit::TextAlignment::Center, 400, 1.2},
                      PopRow{"phone_natural", kit::Device::Class::Phone, kit::TextAlignment::Natural, 100, 1.4}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LabelPop, RightAlignedHundredPointTextInTwoHundredPointsAnchorsAtThreeQuarters)
{
    kit::Label label(QRectF(0, 0, 200, 30));
    label.setText(QStringLiteral("Hello"));
    label.setTextAlignment(kit::TextAlignment::Right);
    // The text's width is whatever the font gives; size the font so the text is 100 points wide.
    QFont font = KVXUtilities::fontWithStyle(0, 20);
    // Text width grows nearly in proportion to the font size, so one measurement is enough to
    // scale it. If the text were 50 wide at size 20, this would ask for size 40.
    font = kit::Font::withSize(font, 20 * 100 / IOUtilities::getSizeForFont(QStringLiteral("Hello"), font).width());
    label.setFont(font);
    ASSERT_NEAR(IOUtilities::getTextSize(&label).width(), 100, 1.5);
    IOUtilities::pop(&label);
    // The right-aligned text fills the points from 100 to 200, its middle is at 150, and 150 / 200
    // = 0.75. An error of 1.5 in the width shifts the anchor by 0.75 / 200 = 0.00375, hence the
    // tolerance of 0.004.
    EXPECT_NEAR(label.layer()->anchorPoint().x(), 0.75, 0.004);
    EXPECT_DOUBLE_EQ(label.transform().m11(), 1.2);
}

TEST(LabelPop, DoesNothingWhileAnotherAnimationRuns)
{
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 400, 400));
    auto *label = IOUtilities::labelWithText(QStringLiteral("Hello"), QRectF(0, 0, 200, 30));
    root.addSubview(label);
    IOUtilities::pop(label);
    clock.advance(0.1);
    const QPointF anchor = label->layer()->anchorPoint();
    // Right alignment would give another anchor, so an unchanged anchor below proves that the
    // second pop was ignored and not merely repeated.
    label->setTextAlignment(kit::TextAlignment::Right);
    IOUtilities::pop(label); // still popping: ignored
    EXPECT_EQ(label->layer()->anchorPoint(), anchor);
    // At 0.7 s in total both halves of the first pop are over, and the label must be back at its
    // normal size.
    clock.advance(0.6);
    EXPECT_EQ(label->transform(), QTransform());
}

// With no width, both the anchor and the growth factor would be divisions by zero, so the label
// must keep its default anchor and transform.
TEST(LabelPop, ALabelOfNoWidthStaysStill)
{
    kit::Label label(QRectF(10, 10, 0, 20));
    label.setText(QStringLiteral("Hello"));
    IOUtilities::pop(&label);
    EXPECT_FALSE(label.layer()->hasAnimations());
    EXPECT_EQ(label.layer()->anchorPoint(), QPointF(0.5, 0.5));
    EXPECT_EQ(label.transform(), QTransform());
}

// --- DefaultLabel follows the mother language when made, and again only on updateRTL.
TEST(DefaultLabel, AlignsToTheMotherLanguageAndKeepsItUntilUpdated)
{
    MultiLang::setMotherLanguage(LanguageTable::kArabic);
    DefaultLabel arabic;
    EXPECT_EQ(arabic.textAlignment(), kit::TextAlignment::Right);

    // A label does not follow a later change of language by itself: a label already on screen
    // needs updateRTL, while a new one reads the current language.
    MultiLang::setMotherLanguage(LanguageTable::kEnglish);
    EXPECT_EQ(arabic.textAlignment(), kit::TextAlignment::Right); // not yet told
    arabic.updateRTL();
    EXPECT_EQ(arabic.textAlignment(), kit::TextAlignment::Left);

    DefaultLabel english(QRectF(0, 0, 10, 10));
    EXPECT_EQ(english.textAlignment(), kit::TextAlignment::Left);
}

TEST(DefaultLabel, LocalizedTransitionReadsTheMotherLanguage)
{
    kit::testing::VirtualClock clock;
    MultiLang::setMotherLanguage(LanguageTable::kEnglish);
    DefaultLabel label(QRectF(0, 0, 200, 30));
    // The string passed is a key, looked up in the mother language. The text is checked without
    // advancing the clock, since it changes at once and only its appearance fades.
    KVXUtilities::transitionWithLocalizedText(&label, QStringLiteral("MAINLESSON_UI_CONTINUE"));
    EXPECT_EQ(label.text(), QStringLiteral("Continue"));
}

} // namespace
