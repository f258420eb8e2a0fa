// Buttons: values per state with their fall-backs, layout with insets, the room the image takes
// and a larger picture shown whole, the pressed look, event sequences from real touches, multi-line
// titles, and a screenshot of the states on each device.
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/controls/Button.h"
#include "kit/text/Font.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using State = kit::Control::State;

// side counts pixels, and scale divides them into points: a side of 40 at scale 2 is an image of
// 20 x 20 points.
kit::Image solid(const QColor &colour, int side = 20, double scale = 1)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return kit::Image(image, scale);
}

struct StateCase
{
    const char *name;
    // Kept as plain bits so that a row can join flags, as Selected | Highlighted does; the test
    // turns them back into a State.
    unsigned state;
    const char *title;
    QRgb colour;
};

class ButtonStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ButtonStates, ValuesFallBackToNormal)
{
    kit::Button button(QRectF(0, 0, 200, 44));
    button.setTitle(QStringLiteral("normal"));
    button.setTitle(QStringLiteral("pressed"), kit::Control::Highlighted);
    button.setTitle(QStringLiteral("chosen"), kit::Control::Selected);
    // The titles above leave out Disabled and the colours here leave out Selected, so the rows for
    // those states show the fall-back to the values set without a state.
    button.setTitleColor(Qt::black);
    button.setTitleColor(Qt::red, kit::Control::Highlighted);
    button.setTitleColor(Qt::gray, kit::Control::Disabled);
    const State state(GetParam().state);
    EXPECT_EQ(button.titleForState(state), QString::fromLatin1(GetParam().title));
    EXPECT_EQ(button.titleColorForState(state), QColor(GetParam().colour));
}

// Selected and pressed together have no values of their own here. The title comes out as the
// Selected one and the colour as the normal black; taking the Highlighted values instead would
// give "pressed" and red.
INSTANTIATE_TEST_SUITE_P(States, ButtonStates, ::testing::Values(
    StateCase{"normal", kit::Control::Normal, "normal", qRgb(0, 0, 0)},
    StateCase{"highlighted", kit::Control::Highlighted, "pressed", qRgb(255, 0, 0)},
    StateCase{"selected", kit::Control::Selected, "chosen", qRgb(0, 0, 0)},
    StateCase{"selected_and_pressed", kit::Control::Selected | kit::Control::Highlighted, "chosen", qRgb(0, 0, 0)},
    StateCase{"disabled", kit::Control::Disabled, "normal", qRgb(160, 160, 164)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Button, CurrentValuesFollowTheState)
{
    kit::Button button(QRectF(0, 0, 200, 44));
    button.setTitle(QStringLiteral("Go"));
    button.setTitle(QStringLiteral("Going"), kit::Control::Highlighted);
    button.setTitleColor(Qt::blue, kit::Control::Selected);
    button.setHighlighted(true);
    EXPECT_EQ(button.titleLabel()->text(), QStringLiteral("Going"));
    button.setHighlighted(false);
    // Selected has a colour of its own but no title, so the text falls back to "Go" while the
    // colour turns blue: each property falls back by itself, not the state as a whole. The label
    // follows at once, with no layout call in between.
    button.setSelected(true);
    EXPECT_EQ(button.titleLabel()->text(), QStringLiteral("Go"));
    EXPECT_EQ(button.titleLabel()->textColor(), QColor(Qt::blue));
    kit::AttributedString fancy(QStringLiteral("Fancy"));
    fancy.setForegroundColor(Qt::green, 0, 5);
    button.setAttributedTitle(fancy, kit::Control::Selected);
    EXPECT_EQ(button.titleLabel()->attributedText(), fancy); // attributed wins over plain
}

TEST(Button, TouchesSendDownThenUpInsideOrOutside)
{
    kit::testing::VirtualClock clock;
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *button = new kit::Button(QRectF(50, 50, 120, 44));
    button->setTitle(QStringLiteral("Tap"));
    button->setTitleColor(Qt::red, kit::Control::Highlighted);
    root->addSubview(button);
    QStringList events;
    QStringList colours;
    // The colour is read inside the handler because the pressed look is gone once the tap is over;
    // read after driver.tap it would no longer be red.
    button->addTarget(nullptr, [&](kit::Control *) { events << "down"; colours << button->titleLabel()->textColor().name(); }, kit::Control::TouchDown);
    button->addTarget(nullptr, [&](kit::Control *) { events << "inside"; }, kit::Control::TouchUpInside);
    button->addTarget(nullptr, [&](kit::Control *) { events << "outside"; }, kit::Control::TouchUpOutside);
    kit::testing::Driver driver(window);
    driver.tap(button);
    EXPECT_EQ(events, (QStringList{"down", "inside"}));
    EXPECT_EQ(colours, QStringList{"#ff0000"}); // pressed look while the finger is down
    EXPECT_FALSE(button->isHighlighted());
    events.clear();
    // The finger ends 300 points below the centre of a button 44 points high, so it lifts well
    // outside. The list was cleared, so the "down" seen here belongs to this drag.
    driver.drag(driver.centerOf(button), driver.centerOf(button) + QPointF(0, 300));
    EXPECT_EQ(events, (QStringList{"down", "outside"}));
    events.clear();
    // A disabled button must hold back the down event as well as the up.
    button->setEnabled(false);
    driver.tap(button);
    EXPECT_TRUE(events.isEmpty());
}

TEST(Button, ImageAndTitleSitSideBySideWithInsets)
{
    kit::Button button(QRectF(0, 0, 200, 60));
    button.setImage(solid(Qt::red, 40, 2)); // 20 x 20 points
    button.setTitle(QStringLiteral("Title"));
    // Frames are worked out by layout, so each change of insets or alignment below is followed by
    // this call before a frame is read; without it a check could compare the old position.
    button.layoutIfNeeded();
    const QRectF image = button.imageView()->frame();
    const QRectF title = button.titleLabel()->frame();
    EXPECT_EQ(image.size(), QSizeF(20, 20));
    EXPECT_NEAR(image.right(), title.left(), 0.01);
    // The pair is centred as one group.
    EXPECT_NEAR(image.left() - 0, 200 - title.right(), 1);
    EXPECT_NEAR(image.center().y(), 30, 0.01);

    // A left title inset of 10 moves a centred title by half of it; content insets move both.
    button.setTitleEdgeInsets(QMarginsF(10, 0, 0, 0));
    button.layoutIfNeeded();
    EXPECT_NEAR(button.titleLabel()->frame().left(), title.left() + 5, 0.6);
    button.setTitleEdgeInsets(QMarginsF());
    // A right inset of 40 narrows the content from 200 to 160 points, which moves its centre from
    // 100 to 80 and the pair 20 to the left. The title inset is cleared first so that its own
    // shift does not mix in.
    button.setContentEdgeInsets(QMarginsF(0, 0, 40, 0));
    button.layoutIfNeeded();
    EXPECT_NEAR(button.imageView()->frame().left(), image.left() - 20, 0.6);
    // A bottom inset of 10 leaves the image 50 of the 60 points of height, so its centre rises
    // from 30 to 25.
    button.setImageEdgeInsets(QMarginsF(0, 0, 0, 10));
    button.layoutIfNeeded();
    EXPECT_NEAR(button.imageView()->frame().center().y(), 25, 0.01);

    button.setContentHorizontalAlignment(kit::Control::ContentHorizontalAlignment::Left);
    button.setContentEdgeInsets(QMarginsF(8, 0, 0, 0));
    button.setImageEdgeInsets(QMarginsF());
    button.layoutIfNeeded();
    EXPECT_NEAR(button.imageView()->frame().left(), 8, 0.01);

    // QSizeF() is an invalid size, -1 on both axes, and so sets no usable limit. The answer is the
    // content's own width, made of the left inset of 8, the image's 20 and the measured title, and
    // not the button's present 200.
    const QSizeF fits = button.sizeThatFits(QSizeF());
    EXPECT_NEAR(fits.width(), 8 + 20 + kit::Label::boundingRect(QStringLiteral("Title"), button.titleLabel()->font(), 0).width(), 1);
}

// Where a button puts its image: its own size when it fits, cut down to the content when it does
// not, all of the content along an axis the alignment fills.
struct ImageRoomCase
{
    const char *name;
    QSizeF button;
    QSizeF image; // points
    kit::Control::ContentHorizontalAlignment horizontal;
    kit::Control::ContentVerticalAlignment vertical;
    QMarginsF contentInsets;
    QRectF expected;
};

class ButtonImageRoom : public ::testing::TestWithParam<ImageRoomCase> {};

TEST_P(ButtonImageRoom, TheImageViewTakesTheRoomTheContentGivesIt)
{
    const ImageRoomCase &row = GetParam();
    kit::Button button(QRectF(QPointF(), row.button));
    button.setContentHorizontalAlignment(row.horizontal);
    button.setContentVerticalAlignment(row.vertical);
    button.setContentEdgeInsets(row.contentInsets);
    // The picture has two pixels per point and is wrapped at scale 2, so the button sees the size
    // in the row: 20 x 20 points are drawn as 40 x 40 pixels.
    QImage pixels(QSize(int(row.image.width() * 2), int(row.image.height() * 2)), QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    button.setImage(kit::Image(pixels, 2));
    button.layoutIfNeeded();
    EXPECT_EQ(button.imageView()->frame(), row.expected);
}

using H = kit::Control::ContentHorizontalAlignment;
using V = kit::Control::ContentVerticalAlignment;
// The small image is centred at (200 - 20) / 2 = 90 and (60 - 20) / 2 = 20. The tall one keeps its
// width of 60, so it starts at 20, while its height drops from 300 to 100. Insets of 10 and 5 on
// either side leave 80 x 90. With one axis filled the width grows to 100, and the height stays 20,
// centred at (80 - 20) / 2 = 30.
INSTANTIATE_TEST_SUITE_P(Rooms, ButtonImageRoom, ::testing::Values(
    ImageRoomCase{"small_keeps_its_size", QSizeF(200, 60), QSizeF(20, 20), H::Center, V::Center, QMarginsF(), QRectF(90, 20, 20, 20)},
    ImageRoomCase{"larger_is_cut_to_the_button", QSizeF(100, 100), QSizeF(300, 200), H::Center, V::Center, QMarginsF(), QRectF(0, 0, 100, 100)},
    ImageRoomCase{"taller_is_cut_in_height_only", QSizeF(100, 100), QSizeF(60, 300), H::Center, V::Center, QMarginsF(), QRectF(20, 0, 60, 100)},
    ImageRoomCase{"larger_left_aligned", QSizeF(100, 60), QSizeF(300, 300), H::Left, V::Top, QMarginsF(), QRectF(0, 0, 100, 60)},
    ImageRoomCase{"larger_inside_the_insets", QSizeF(100, 100), QSizeF(300, 300), H::Center, V::Center, QMarginsF(10, 5, 10, 5), QRectF(10, 5, 80, 90)},
    ImageRoomCase{"fill_takes_all_the_content", QSizeF(100, 80), QSizeF(20, 20), H::Fill, V::Fill, QMarginsF(), QRectF(0, 0, 100, 80)},
    ImageRoomCase{"fill_one_axis", QSizeF(100, 80), QSizeF(20, 20), H::Fill, V::Center, QMarginsF(), QRectF(0, 30, 100, 20)}),
    [](const auto &row) { return std::string(row.param.name); });

// A picture larger than its button shows whole, by the image view's content mode: a framed picture
// keeps its frame on all four sides instead of showing only its middle.
TEST(Button, ALargerPictureShowsWholeByItsContentMode)
{
    // The blue frame is 40 of 400 pixels, a tenth of a side. Shown whole in 100 points it is 10
    // wide, so probes 2 points from the edges are blue. Were just the middle 100 of its 200 points
    // shown, the same probes would hit white.
    QImage framed(400, 400, QImage::Format_ARGB32);
    framed.fill(Qt::blue);
    {
        // The block destroys the painter, so painting has ended before the picture is handed to
        // the button.
        QPainter painter(&framed);
        painter.fillRect(QRect(40, 40, 320, 320), Qt::white);
    }
    auto *root = new kit::View(QRectF(0, 0, 100, 100));
    root->setBackgroundColor(Qt::black);
    auto *button = new kit::Button(QRectF(0, 0, 100, 100));
    button->setClipsToBounds(true);
    // Picture and button are both square, so filling cuts nothing off: 200 x 200 points shrink by
    // half to 100 x 100. A picture of another shape would lose part of its longer side in this
    // mode.
    button->imageView()->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    button->setImage(kit::Image(framed, 2)); // 200 x 200 points in 100 x 100
    root->addSubview(button);
    root->layoutIfNeeded();
    // At scale 1 a pixel is a point, so the probe positions can be read as view coordinates.
    const QImage shown = root->renderImage(1);
    for (const QPoint edge : {QPoint(2, 50), QPoint(97, 50), QPoint(50, 2), QPoint(50, 97)})
        EXPECT_EQ(shown.pixelColor(edge), QColor(Qt::blue)) << edge.x() << "," << edge.y();
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::white));
    // root was given to no window, so the test deletes it itself; the button was added to it as a
    // subview and gets no delete of its own.
    delete root;
}

TEST(Button, PressedImageDarkensUnlessTheAppDrewOne)
{
    kit::Button button(QRectF(0, 0, 20, 20));
    button.setImage(solid(QColor(200, 200, 200)));
    button.setHighlighted(true);
    // The source has 200 in each channel, so a value under 160 means that more than a fifth of the
    // brightness is gone.
    EXPECT_LT(button.imageView()->image().pixels().pixelColor(5, 5).red(), 160);
    // The button is still pressed, so the 200 below shows that switching the adjustment off brings
    // the picture back at once, without setting it again.
    button.setAdjustsImageWhenHighlighted(false);
    EXPECT_EQ(button.imageView()->image().pixels().pixelColor(5, 5).red(), 200);
    button.setAdjustsImageWhenHighlighted(true);
    // With the adjustment on again, a picture set for Highlighted must still appear exactly as
    // given, here pure blue.
    button.setImage(solid(Qt::blue), kit::Control::Highlighted);
    EXPECT_EQ(button.imageView()->image().pixels().pixelColor(5, 5), QColor(Qt::blue));
    kit::Button plate(QRectF(0, 0, 40, 20));
    plate.setBackgroundImage(solid(Qt::yellow));
    EXPECT_EQ(plate.renderImage(1).pixelColor(1, 1), QColor(Qt::yellow));
    plate.setHighlighted(true);
    // Background pictures darken too. Yellow has 255 in its red channel, and the rendered pixel
    // must fall below 200.
    EXPECT_LT(plate.renderImage(1).pixelColor(1, 1).red(), 200);
}

TEST(Button, MultiLineTitlesWrap)
{
    kit::Button button(QRectF(0, 0, 120, 80));
    // Zero lifts the limit on the number of lines, and the wrap mode lets the title break between
    // words; the two go together here.
    button.titleLabel()->setNumberOfLines(0);
    button.titleLabel()->setLineBreakMode(kit::LineBreakMode::WordWrap);
    button.setTitle(QStringLiteral("A title that needs more than one line"));
    const QSizeF one = kit::Label::boundingRect(QStringLiteral("A"), button.titleLabel()->font(), 0).size();
    // The height of 0 is no limit, as the result must be taller than two lines; the width of 120
    // is one, and the title has to stay within it.
    const QSizeF fits = button.sizeThatFits(QSizeF(120, 0));
    EXPECT_LE(fits.width(), 120);
    EXPECT_GT(fits.height(), 2 * one.height());
    // Layout works with the button's real 120 x 80 rather than the fitted size, so the wrapped
    // title must also fit into 80 points to count as not truncated.
    button.layoutIfNeeded();
    EXPECT_GE(button.titleLabel()->textFrame().lineCount(), 2);
    EXPECT_FALSE(button.titleLabel()->textFrame().isTruncated());
}

class ButtonSampler : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(ButtonSampler, DrawsEachState)
{
    kit::Device::setCurrent(GetParam());
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    QImage ring(48, 48, QImage::Format_ARGB32);
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xff, 0x95, 0x00));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 40, 40));
    }
    // Leaves 20 points on either side, matching the x of the buttons, and stops at 300: a window
    // 320 wide gives 280, one 768 wide gives 300.
    const double width = std::min(300.0, window.bounds().width() - 40);
    const std::vector<std::pair<QString, unsigned>> states{{QStringLiteral("Normal"), kit::Control::Normal},
        {QStringLiteral("Highlighted"), kit::Control::Highlighted}, {QStringLiteral("Selected"), kit::Control::Selected},
        {QStringLiteral("Disabled"), kit::Control::Disabled}};
    double y = 20;
    for (const auto &[name, state] : states) {
        auto *button = new kit::Button(QRectF(20, y, width, 48));
        button->setBackgroundColor(QColor(0x1e, 0x88, 0xe5));
        button->layer()->setCornerRadius(8);
        button->setImage(kit::Image(ring, 2));
        button->setTitle(name);
        // Every button in the loop gets this title, but it applies to the selected state, so the
        // others show the plain name.
        button->setTitle(name + QStringLiteral(" ✓"), kit::Control::Selected);
        button->setTitleColor(QColor(0xff, 0xeb, 0x3b), kit::Control::Highlighted);
        button->setTitleColor(QColor(255, 255, 255, 110), kit::Control::Disabled);
        button->setTitleEdgeInsets(QMarginsF(8, 0, 0, 0));
        // The bit tests split one state value into the three switches a button has. The last is
        // inverted because the button is told whether it is enabled, not whether it is disabled.
        button->setHighlighted(state & kit::Control::Highlighted);
        button->setSelected(state & kit::Control::Selected);
        button->setEnabled(!(state & kit::Control::Disabled));
        root->addSubview(button);
        // A step of 60 leaves 12 points between buttons 48 high. After four of them the multi-line
        // button starts at 20 + 4 * 60 = 260.
        y += 60;
    }
    auto *multi = new kit::Button(QRectF(20, y, 160, 70));
    multi->setBackgroundColor(QColor(0x43, 0xa0, 0x47));
    multi->titleLabel()->setNumberOfLines(0);
    multi->titleLabel()->setLineBreakMode(kit::LineBreakMode::WordWrap);
    multi->setTitle(QStringLiteral("Continuar con la siguiente lección"));
    root->addSubview(multi);
    kit::testing::Driver driver(window);
    // The device name is part of the file name, so the runs for different devices do not overwrite
    // each other's picture. The assertion covers the making of the screenshot, not how the buttons
    // look in it.
    ASSERT_TRUE(driver.screenshot(screenshotPath(QStringLiteral("buttons_") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, ButtonSampler,
    ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
    deviceName);

} // namespace
