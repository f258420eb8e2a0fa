// Labels: truncation, shrinking, measuring, right-to-left alignment, attributed ranges in UTF-16
// units, drawing while scaled down to nearly nothing, and a sampler of every script family drawn on
// each device.
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Must stay far wider than the 120 to 160 point frames below at 17 points, because the truncation,
// wrapping and minimum-scale tests all rely on it overflowing.
const QString kLong = QStringLiteral("The quick brown fox jumps over the lazy dog and keeps on running far away");

// The default width of 160 is also the limit that the truncation test compares against, so the two
// numbers have to change together.
std::unique_ptr<kit::Label> label(const QString &text, const QRectF &frame = QRectF(0, 0, 160, 30))
{
    auto l = std::make_unique<kit::Label>(frame);
    l->setText(text);
    l->setFont(kit::Font::systemFont(17));
    return l;
}

// Middle truncation sets both flags to false: its ellipsis must be neither first nor last, and the
// separate contains check proves that there is one at all.
struct TruncationCase
{
    const char *name;
    kit::LineBreakMode mode;
    bool startsWithEllipsis;
    bool endsWithEllipsis;
};

class Truncation : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(Truncation, CutsWhereTheModeSaysAndFitsTheWidth)
{
    auto l = label(kLong);
    l->setLineBreakMode(GetParam().mode);
    const kit::TextFrame &frame = l->textFrame();
    const QString shown = frame.displayedText();
    EXPECT_TRUE(frame.isTruncated());
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << qPrintable(shown);
    EXPECT_EQ(shown.startsWith(QChar(0x2026)), GetParam().startsWithEllipsis) << qPrintable(shown);
    EXPECT_EQ(shown.endsWith(QChar(0x2026)), GetParam().endsWithEllipsis) << qPrintable(shown);
    EXPECT_LE(frame.size().width(), 160);
    // As much as fits is kept, not a token few characters.
    EXPECT_GT(shown.size(), 12);
}

INSTANTIATE_TEST_SUITE_P(Modes, Truncation, ::testing::Values(
    TruncationCase{"tail", kit::LineBreakMode::TruncateTail, false, true},
    TruncationCase{"head", kit::LineBreakMode::TruncateHead, true, false},
    TruncationCase{"middle", kit::LineBreakMode::TruncateMiddle, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Label, ClipModeKeepsTheTextWhole)
{
    // The text overflows the frame here too, so equality with the full string shows that clip mode
    // leaves the characters alone and adds no ellipsis.
    auto l = label(kLong);
    l->setLineBreakMode(kit::LineBreakMode::Clip);
    EXPECT_EQ(l->textFrame().displayedText(), kLong);
}

TEST(Label, TruncatesTheLastOfItsLines)
{
    // A height of 100 has room for more than two lines at 17 points, so it is the line limit and
    // not the height that cuts the text.
    auto l = label(kLong, QRectF(0, 0, 160, 100));
    l->setNumberOfLines(2);
    const kit::TextFrame &frame = l->textFrame();
    EXPECT_EQ(frame.lineCount(), 2);
    EXPECT_TRUE(frame.displayedText().endsWith(QChar(0x2026)));
    // Only the first ten characters are compared, since the displayed text ends in an ellipsis
    // that the source string does not contain.
    EXPECT_TRUE(kLong.startsWith(frame.displayedText().left(10)));
}

TEST(Label, LinesThatDoNotFitTheHeightAreDropped)
{
    // The line height is measured instead of written as a number, so the frame holds two and a
    // half lines whatever metrics the system font has on the machine running the test.
    const double line = QFontMetricsF(kit::Font::systemFont(17)).height();
    auto l = label(kLong, QRectF(0, 0, 160, line * 2.5)); // room for two lines and a half
    // Zero lifts the line limit, leaving the height as the only thing that can drop lines: 2.5
    // lines of room must give 2 whole lines, not a third one cut in half.
    l->setNumberOfLines(0);
    EXPECT_EQ(l->textFrame().lineCount(), 2);
    EXPECT_TRUE(l->textFrame().isTruncated());
}

TEST(Label, ShrinksToFitDownToTheMinimumScale)
{
    // Three outcomes are covered: text that fits once shrunk, text that hits the minimum scale,
    // and text that needs no shrinking.
    auto fits = label(QStringLiteral("Buenos días a todos"), QRectF(0, 0, 120, 30));
    fits->setAdjustsFontSizeToFitWidth(true);
    fits->setMinimumScaleFactor(0.5);
    EXPECT_LT(fits->textFrame().scale(), 1.0);
    EXPECT_GE(fits->textFrame().scale(), 0.5);
    EXPECT_FALSE(fits->textFrame().isTruncated());
    EXPECT_LE(fits->textFrame().size().width(), 120);

    // Even at 0.8 this text is too wide for 120, so the scale has to stop exactly at the minimum
    // and truncation takes over from there.
    auto floor = label(kLong, QRectF(0, 0, 120, 30));
    floor->setAdjustsFontSizeToFitWidth(true);
    floor->setMinimumScaleFactor(0.8);
    EXPECT_DOUBLE_EQ(floor->textFrame().scale(), 0.8);
    EXPECT_TRUE(floor->textFrame().isTruncated());

    // Shrinking works in one direction only: text that already fits keeps a scale of exactly 1.0
    // and is not enlarged to fill the frame.
    auto shortText = label(QStringLiteral("Hola"));
    shortText->setAdjustsFontSizeToFitWidth(true);
    shortText->setMinimumScaleFactor(0.5);
    EXPECT_DOUBLE_EQ(shortText->textFrame().scale(), 1.0);
}

TEST(Label, SizeThatFitsMatchesTheMeasuringHelper)
{
    auto one = label(QStringLiteral("Hello world"));
    const QSizeF single = one->sizeThatFits(QSizeF(1000, 1000));
    const QRectF measured = kit::Label::boundingRect(QStringLiteral("Hello world"), kit::Font::systemFont(17), 0);
    EXPECT_EQ(single, measured.size());
    EXPECT_GT(single.width(), 60);
    EXPECT_LT(single.height(), 30);

    auto many = label(kLong);
    many->setNumberOfLines(0);
    // The height of 0 must not act as a limit: the result is still expected to be more than three
    // single lines tall.
    const QSizeF wrapped = many->sizeThatFits(QSizeF(150, 0));
    EXPECT_LE(wrapped.width(), 150);
    EXPECT_GT(wrapped.height(), 3 * single.height());
    // sizeToFit takes no size argument, so the frame has to carry the width of 150 to wrap at. The
    // height starts at 0 and must grow to the wrapped height.
    many->setFrame(QRectF(QPointF(), QSizeF(150, 0)));
    many->sizeToFit();
    EXPECT_EQ(many->frame().size(), wrapped);
    EXPECT_EQ(many->textFrame().displayedText(), kLong); // everything shows at that size
}

TEST(Label, RangeRectsPlaceWordsLeftToRightAndRightToLeft)
{
    // Ranges are a start and a length. In "hola mundo" the first word is 0 to 3, the space is 4
    // and the second word starts at 5 with a length of 5.
    auto latin = label(QStringLiteral("hola mundo"), QRectF(0, 0, 300, 40));
    const QRectF hola = latin->rectForRange(0, 4);
    const QRectF mundo = latin->rectForRange(5, 5);
    EXPECT_GT(mundo.left(), hola.right());
    EXPECT_GT(hola.width(), 10);
    EXPECT_TRUE(latin->bounds().contains(mundo));

    // Hebrew reads from the right: the first word is the rightmost.
    auto hebrew = label(QStringLiteral("שלום עולם"), QRectF(0, 0, 300, 40));
    // Offsets follow reading order, not screen order: the word at offset 0 comes first in the
    // string, yet its left edge must lie beyond the right edge of the word at offset 5.
    EXPECT_GT(hebrew->rectForRange(0, 4).left(), hebrew->rectForRange(5, 4).right());

    // A wrapped second line sits below the first.
    auto wrapped = label(kLong, QRectF(0, 0, 160, 200));
    wrapped->setNumberOfLines(0);
    // The 1 taken off the bottom tolerates line rectangles that overlap by up to one point.
    EXPECT_GT(wrapped->rectForRange(int(kLong.indexOf(QStringLiteral("running"))), 7).top(), wrapped->rectForRange(0, 3).bottom() - 1);
    // Offset 500 is well past the end of the text, and such a range must give a null rectangle
    // instead of one clamped to the last character.
    EXPECT_TRUE(wrapped->rectForRange(500, 3).isNull());
}

struct AlignmentCase
{
    const char *name;
    kit::TextAlignment alignment;
    bool rightToLeft;
    bool inkOnRight;
};

class NaturalAlignment : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(NaturalAlignment, FollowsTheLayoutDirection)
{
    // The text is Arabic in each row, including the left-to-right ones. That way natural_ltr shows
    // that natural alignment follows the layout direction of the view and not the script of the
    // text.
    auto l = label(QStringLiteral("مرحبا"), QRectF(0, 0, 300, 30));
    l->setTextAlignment(GetParam().alignment);
    l->setSemanticContentAttribute(GetParam().rightToLeft ? kit::View::SemanticContentAttribute::ForceRightToLeft
                                                          : kit::View::SemanticContentAttribute::ForceLeftToRight);
    // The image has two pixels per point, so the 300 point label is 600 pixels wide and 300 is its
    // middle. The ink must lie wholly in one half. A negative first column is taken as no ink at
    // all, which ends the test before the halves are compared.
    const auto [first, last] = inkColumns(l->renderImage(2));
    ASSERT_GE(first, 0);
    if (GetParam().inkOnRight) {
        EXPECT_GT(first, 300);
    } else {
        EXPECT_LT(last, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, NaturalAlignment, ::testing::Values(
    AlignmentCase{"natural_ltr", kit::TextAlignment::Natural, false, false},
    AlignmentCase{"natural_rtl", kit::TextAlignment::Natural, true, true},
    AlignmentCase{"left_in_rtl", kit::TextAlignment::Left, true, false},
    AlignmentCase{"right_in_ltr", kit::TextAlignment::Right, false, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Label, AttributedRangesCountUtf16UnitsAcrossEmoji)
{
    // "👍" is two UTF-16 units: the red range starting after it must colour "ok", not split it.
    kit::AttributedString text(QStringLiteral("👍 ok fine"));
    // Counting in UTF-16 units, the emoji takes 0 and 1, the space 2, "ok" 3 and 4, the next space
    // 5 and "fine" 6 to 9. Counting whole characters would shift the colour by one.
    text.setForegroundColor(Qt::red, 3, 2);
    auto l = std::make_unique<kit::Label>(QRectF(0, 0, 200, 30));
    l->setAttributedText(text);
    l->setFont(kit::Font::systemFont(20));
    const QImage image = l->renderImage(2);
    const QRectF ok = l->rectForRange(3, 2);
    const QRectF fine = l->rectForRange(6, 4);
    // Rectangles from the label are in points while the image has two pixels per point, hence the
    // doubling. The alpha and colour limits skip the faint antialiased edges, so only clearly red
    // pixels count.
    auto reddish = [&](const QRectF &r) {
        int red = 0;
        for (int x = int(r.left() * 2); x < int(r.right() * 2); ++x)
            for (int y = int(r.top() * 2); y < int(r.bottom() * 2); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128 && c.red() > 180 && c.green() < 90)
                    ++red;
            }
        return red;
    };
    EXPECT_GT(reddish(ok), 10);
    EXPECT_EQ(reddish(fine), 0);
    EXPECT_GT(ok.left(), l->rectForRange(0, 2).right() - 1);
}

TEST(Label, ThickAndDoubleUnderlinesDrawBelowTheText)
{
    struct Row { kit::UnderlineStyle style; int minimumRows; };
    // The minimum is in pixel rows at two pixels per point. A double underline needs only 2
    // because its lines may each be a single row, while a thick one must fill at least 3.
    for (const Row row : {Row{kit::UnderlineStyle::Single, 1}, Row{kit::UnderlineStyle::Thick, 3}, Row{kit::UnderlineStyle::Double, 2}}) {
        kit::AttributedString text(QStringLiteral("under"));
        text.setUnderlineStyle(row.style, 0, 5);
        auto l = std::make_unique<kit::Label>(QRectF(0, 0, 100, 30));
        l->setAttributedText(text);
        const QImage image = l->renderImage(2);
        // Rows below the baseline that are inked almost across the word are underline rows.
        const QRectF word = l->rectForRange(0, 5);
        int rows = 0;
        // Starting at the middle of the word skips its upper half. "under" has no descenders, so
        // no letter reaches down into the underline.
        for (int y = int(word.center().y() * 2); y < image.height(); ++y) {
            int inked = 0;
            for (int x = int(word.left() * 2); x < int(word.right() * 2); ++x)
                inked += image.pixelColor(x, y).alpha() > 100;
            // A row counts when more than 90 percent of the word's pixel width is inked. Gaps
            // between and inside the letters keep ordinary text rows below that.
            rows += inked > word.width() * 2 * 0.9;
        }
        EXPECT_GE(rows, row.minimumRows) << int(row.style);
    }
}

TEST(Label, KerningWidensTheText)
{
    kit::AttributedString plain(QStringLiteral("spacing"));
    kit::AttributedString kerned(QStringLiteral("spacing"));
    kerned.setKern(3, 0, 7);
    const QFont font = kit::Font::systemFont(17);
    // Seven characters with 3 points each add 21. The tolerance of 4 also accepts 18, the result
    // when no space is added after the last letter.
    EXPECT_NEAR(kit::Label::boundingRect(kerned, font, 0).width() - kit::Label::boundingRect(plain, font, 0).width(), 21, 4);
}

// A label grown from almost nothing (a scale near 0, as an emoji that pops in starts) is drawn
// at every step without a painter failing on glyphs too small to draw.
TEST(Label, TextScaledDownToNearlyNothingDrawsWithoutPainterFailures)
{
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    auto *grown = new kit::Label(QRectF(100, 100, 40, 40));
    grown->setFont(kit::Font::systemFont(16));
    grown->setText(QStringLiteral("\U0001F603 Hallo"));
    root->addSubview(grown);
    // Capturing starts before the first scaled rendering, because Qt reports painter failures as
    // log messages that begin with the class name and not as errors a caller could test.
    LogCapture log;
    for (const double scale : {0.001, 0.004, 0.01, 0.02, 0.05}) {
        grown->setTransform(QTransform::fromScale(scale, scale));
        window.renderImage();
    }
    EXPECT_FALSE(log.contains(QStringLiteral("QPainter"))) << log.text().toStdString();
    grown->setTransform(QTransform());
    const QImage whole = window.renderImage();
    // At two pixels per point the label at (100, 100) sized 40 by 40 covers pixels 200 to 279, and
    // the top left corner is bare background. Without this check the test would also pass if the
    // label never drew anything.
    EXPECT_NE(whole.copy(QRect(200, 200, 80, 80)), whole.copy(QRect(0, 0, 80, 80))) << "at full size the text shows";
}

TEST(Label, HighlightedColourAndTextRectHook)
{
    class Inset : public kit::Label
    {
    public:
        using Label::Label;
        // Moves the left edge in by 40 points and keeps the right one, so the hook both shifts the
        // drawn text and narrows the room it has.
        QRectF textRectForBounds(const QRectF &bounds, int) const override { return bounds.adjusted(40, 0, 0, 0); }
    };
    Inset l(QRectF(0, 0, 200, 30));
    l.setText(QStringLiteral("Texto"));
    l.setHighlightedTextColor(QColor(Qt::blue));
    l.setHighlighted(true);
    const QImage image = l.renderImage(2);
    const auto [first, last] = inkColumns(image, 250);
    // 40 points of inset are 80 pixels in the image, so ink further left would mean that drawing
    // ignored the hook.
    EXPECT_GE(first, 80); // the inset moved the text
    bool blue = false;
    for (int x = first; x <= last && !blue; ++x)
        for (int y = 0; y < image.height() && !blue; ++y) {
            const QColor c = image.pixelColor(x, y);
            blue = c.alpha() > 200 && c.blue() > 200 && c.red() < 60;
        }
    EXPECT_TRUE(blue);
    // Measuring has to honour the hook as well: the fitted width is the bare text width plus the
    // 40 points the inset takes away. A default QSizeF is invalid, and here it must not limit the
    // width.
    EXPECT_EQ(l.sizeThatFits(QSizeF()).width(), kit::Label::boundingRect(QStringLiteral("Texto"), l.font(), 0).width() + 40);
}

// The sampler: every script family, right-to-left alignment, shrink-to-fit and truncation.
class LabelSampler : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(LabelSampler, DrawsEveryScript)
{
    kit::Device::setCurrent(GetParam());
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    const double width = window.bounds().width() - 20;
    // Positions matter: the right-to-left samples must stay at indexes 1 to 3, because both loops
    // below pick them out by index.
    const QStringList samples{
        QStringLiteral("¿Dónde está la estación? Ça coûte 5 €"),
        QStringLiteral("مرحبا، كيف حالك؟"),
        QStringLiteral("שלום, מה שלומך?"),
        QStringLiteral("سلام، حال شما چطور است؟"),
        QStringLiteral("नमस्ते, आप कैसे हैं?"),
        QStringLiteral("নমস্কার, আপনি কেমন আছেন?"),
        QStringLiteral("สวัสดีครับ คุณสบายดีไหม"),
        QStringLiteral("안녕하세요, 잘 지내세요?"),
        QStringLiteral("你好，你今天好吗？"),
        QStringLiteral("こんにちは、日本語を勉強しています。"),
        QStringLiteral("Emoji 👍🎉😀🇪🇸"),
    };
    // The pixel checks at the end compute each row's top again from this 8 and the row height, so
    // a change here must be made there too.
    double y = 8;
    const double rowHeight = window.bounds().height() > 500 ? 30 : 24;
    for (int i = 0; i < samples.size(); ++i) {
        auto *l = new kit::Label(QRectF(10, y, width, rowHeight));
        l->setText(samples[i]);
        l->setFont(kit::Font::systemFont(rowHeight > 24 ? 19 : 15));
        // Right-to-left scripts in a right-to-left layout: natural alignment puts them on the right.
        if (i >= 1 && i <= 3)
            l->setSemanticContentAttribute(kit::View::SemanticContentAttribute::ForceRightToLeft);
        root->addSubview(l);
        y += rowHeight;
    }
    // After the loop y is the bottom of the last sample, and the extra labels follow with 6 point
    // gaps. With 30 point rows y is 338, so the tops are 344, 380, 416 and 452.
    auto *shrunk = new kit::Label(QRectF(10, y + 6, 150, rowHeight));
    shrunk->setText(QStringLiteral("Shrinks to fit this width"));
    shrunk->setAdjustsFontSizeToFitWidth(true);
    shrunk->setMinimumScaleFactor(0.5);
    shrunk->setBackgroundColor(QColor(0xe8, 0xf0, 0xff));
    root->addSubview(shrunk);
    // No line break mode is set here, so the truncation expected further down also pins the
    // default mode.
    auto *cut = new kit::Label(QRectF(10, y + 12 + rowHeight, 150, rowHeight));
    cut->setText(kLong);
    cut->setBackgroundColor(QColor(0xff, 0xf0, 0xe0));
    root->addSubview(cut);
    // Each range covers the words that describe it: "Bold red" is 0 to 7, "thick" 10 to 14,
    // "double" 17 to 22 and "kerned" 25 to 30. Rewording the text means counting these again.
    kit::AttributedString styled(QStringLiteral("Bold red, thick, double, kerned"));
    styled.setFont(kit::Font::named(QStringLiteral("HelveticaNeue-Bold"), 17), 0, 8);
    styled.setForegroundColor(Qt::red, 0, 8);
    styled.setUnderlineStyle(kit::UnderlineStyle::Thick, 10, 5);
    styled.setUnderlineStyle(kit::UnderlineStyle::Double, 17, 6);
    styled.setKern(4, 25, 6);
    auto *rich = new kit::Label(QRectF(10, y + 18 + 2 * rowHeight, width, rowHeight));
    rich->setAttributedText(styled);
    root->addSubview(rich);
    auto *two = new kit::Label(QRectF(10, y + 24 + 3 * rowHeight, width, 2 * rowHeight));
    two->setNumberOfLines(2);
    two->setText(kLong + QStringLiteral(" ") + kLong);
    two->setShadowColor(QColor(0, 0, 0, 90));
    two->setShadowOffset(QSizeF(1, 1));
    root->addSubview(two);

    // Where the text is cut, the ellipsis is on the last line shown (the pad has room for all).
    EXPECT_EQ(two->textFrame().isTruncated(), GetParam() != kit::Device::Class::Pad);
    // Compares two booleans, so it holds on every device: a truncated text must end with the
    // ellipsis and a complete one must not.
    EXPECT_EQ(two->textFrame().isTruncated(), two->textFrame().displayedText().endsWith(QChar(0x2026)))
        << qPrintable(two->textFrame().displayedText());
    EXPECT_EQ(two->textFrame().lineCount(), 2);
    EXPECT_TRUE(cut->textFrame().isTruncated());
    EXPECT_LT(shrunk->textFrame().scale(), 1.0);
    const QString name = QStringLiteral("labels_") + kit::Device::name(GetParam());
    kit::testing::Driver driver(window);
    ASSERT_TRUE(driver.screenshot(screenshotPath(name)));
    const QImage image = window.renderImage();
    // Each script row has ink, and the right-to-left rows sit at the right edge.
    for (int i = 0; i < samples.size(); ++i) {
        // Converts the row's top to pixels. With 30 point rows, row 2 starts at (8 + 60) * 2 = 136
        // and is 60 pixels tall.
        const int top = int((8 + i * rowHeight) * 2);
        const QImage row = image.copy(0, top, image.width(), int(rowHeight * 2));
        const auto [first, last] = inkColumns(row);
        EXPECT_GE(first, 0) << "row " << i;
        if (i >= 1 && i <= 3) {
            // A right-aligned line leaves the left of its row blank, so its first ink must come
            // after a third of the width. Left-aligned rows start at the 10 point margin, pixel
            // 20, and the limit of 40 allows for the blank space before the first glyph.
            EXPECT_GT(first, image.width() / 3) << "row " << i;
        } else {
            EXPECT_LT(first, 40) << "row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, LabelSampler,
    ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
    deviceName);

} // namespace
