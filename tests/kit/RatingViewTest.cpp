// The rating stars: where a finger lands gives which rating (halves, the minimum), a drag follows the
// finger, a read-only row ignores touches, and a half star is the full image cut at its middle.
#include "kit/controls/RatingView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Two opaque colours that are easy to tell apart, so a single rendered pixel shows which image was
// drawn there.
const QColor kEmptyColour(90, 90, 90);
const QColor kFullColour(250, 200, 0);

// A square of one colour, at scale 2 like the app's art.
kit::Image squareImage(const QColor &colour)
{
    // 40 pixels at scale 2 make an image of 20 points, which the row has to enlarge to its
    // 40-point stars.
    QImage pixels(40, 40, QImage::Format_ARGB32);
    pixels.fill(colour);
    return kit::Image(pixels, 2);
}

// A five-pointed star, as the app's art draws one.
kit::Image starImage(const QColor &colour)
{
    QImage pixels(80, 80, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before a shape that does not
    // cover all of it is drawn.
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    // Ten corners, 36 degrees apart, alternate between the outer radius 38 and the inner radius
    // 16. The first angle is -90 degrees, which points up because y grows downwards: i = 0 gives
    // (40, 4), and i = 5 gives the notch at the bottom, (40, 58).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 16 : 38;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(40 + r * std::cos(a), 42 + r * std::sin(a));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(star);
    return kit::Image(pixels, 2);
}

// Gives each test an editable row with half ratings and a minimum of 1, and records every reported
// change in "heard". The clock is declared first, so it is in place before the window and the
// driver are built and outlives them.
class Rating : public ::testing::Test
{
protected:
    // Five stars of 40 points side by side, at (20, 100).
    void SetUp() override
    {
        auto *root = new kit::View;
        root->setBackgroundColor(Qt::white);
        window.setRootView(root);
        rating = new kit::RatingView(QRectF(20, 100, 200, 40));
        rating->setEmptyImage(squareImage(kEmptyColour));
        rating->setFullImage(squareImage(kFullColour));
        rating->setMinRating(1);
        rating->setHalfRatings(true);
        rating->setEditable(true);
        rating->setRatingChangedHandler([this](double r) { heard.push_back(r); });
        root->addSubview(rating);
    }
    // Turns an x within the row into a window position at half the row's height, which is what the
    // driver and the rendered image work in. With the root at the window's origin, at(5) is (25,
    // 120).
    QPointF at(double x) const { return rating->convertPoint(QPointF(x, 20), nullptr); }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::RatingView *rating = nullptr;
    std::vector<double> heard;
};

// The expected value is x / 40 rounded up to the next half, or to the next whole star without
// halves, and then raised to the minimum. So 45 / 40 = 1.125 gives 1.5 with halves and 2 without,
// 121 / 40 = 3.025 gives 3.5, and 5 / 40 gives 0.5, which the minimum lifts to 1.
struct TapCase
{
    const char *name;
    bool halves;
    double x; // in the row, 40 points a star
    double rating;
};

// The fixture is a plain Test, so the parameter interface is added here to let it be used with
// TEST_P.
class TapRating : public Rating, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapRating, GivesTheStarOrHalfUnderTheFingerRoundedUp)
{
    rating->setHalfRatings(GetParam().halves);
    driver.tap(at(GetParam().x));
    EXPECT_EQ(rating->rating(), GetParam().rating);
    // A tap is a press and a release, yet the handler must report the new rating just once.
    EXPECT_EQ(heard, std::vector<double>{GetParam().rating});
}

INSTANTIATE_TEST_SUITE_P(Positions, TapRating, ::testing::Values(
    TapCase{"first_half_star_is_held_at_the_minimum", true, 5, 1},
    TapCase{"right_half_of_the_first_star", true, 30, 1},
    TapCase{"left_half_of_the_second_star", true, 45, 1.5},
    TapCase{"right_half_of_the_third_star", true, 115, 3},
    TapCase{"left_half_of_the_fourth_star", true, 121, 3.5},
    TapCase{"the_last_point", true, 199, 5},
    TapCase{"whole_stars_round_a_left_half_up", false, 45, 2},
    TapCase{"whole_stars_first_star", false, 2, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Rating, DragFollowsTheFingerAndStaysInTheRow)
{
    // 10 / 40 rounds up to 0.5, and the minimum makes it 1; that is the first entry in "heard".
    driver.touchDown(at(10));
    driver.touchMove(at(100));
    EXPECT_EQ(rating->rating(), 2.5);
    driver.touchMove(at(260)); // past the end
    EXPECT_EQ(rating->rating(), 5);
    driver.touchMove(at(-10)); // before the start
    // Released where the last move ended, so the rating does not change and no fifth entry is
    // added.
    driver.touchUp(at(-10));
    EXPECT_EQ(rating->rating(), 1);
    EXPECT_EQ(heard, (std::vector<double>{1, 2.5, 5, 1}));
}

TEST_F(Rating, SidewaysDragInsideAVerticalScrollViewStillRates)
{
    // As on a result screen: the stars sit on content that scrolls up and down.
    auto *scroll = new kit::ScrollView(QRectF(0, 300, 375, 200));
    // As wide as the view but taller than it (800 against 200), so there is room to scroll
    // vertically only.
    scroll->setContentSize(QSizeF(375, 800));
    window.rootView()->addSubview(scroll);
    auto *row = new kit::RatingView(QRectF(20, 50, 200, 40));
    row->setMinRating(1);
    row->setHalfRatings(true);
    row->setEditable(true);
    scroll->addSubview(row);
    // The drag ends at x = 150, and 150 / 40 = 3.75 rounds up to 4. An offset still at zero shows
    // that the scroll view did not take the finger's movement for itself.
    driver.drag(row->convertPoint(QPointF(10, 20), nullptr), row->convertPoint(QPointF(150, 20), nullptr));
    EXPECT_EQ(row->rating(), 4);
    EXPECT_EQ(scroll->contentOffset(), QPointF());
}

TEST_F(Rating, ReadOnlyRowIgnoresTouches)
{
    // Set from code while still editable. This does not call the handler, so "heard" stays empty
    // unless a touch gets through.
    rating->setRating(3.5);
    rating->setEditable(false);
    driver.tap(at(10));
    driver.drag(at(10), at(190));
    EXPECT_EQ(rating->rating(), 3.5);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Rating, SetRatingIsKeptInTheRowAndIsNoLearnerChange)
{
    rating->setRating(7);
    EXPECT_EQ(rating->rating(), 5);
    // Goes down to 0 although the fixture's minimum is 1: the minimum limits what a finger can
    // choose, not what code may set.
    rating->setRating(-1);
    EXPECT_EQ(rating->rating(), 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Rating, HalfStarIsTheFullImageOverItsLeftHalf)
{
    rating->setRating(2.5);
    const QImage image = window.renderImage();
    // Pixels per point, since the rendered image may be larger than the window's size in points.
    const double scale = image.width() / window.bounds().width();
    auto colourAt = [&](double x) {
        const QPointF p = at(x);
        return image.pixelColor(int(p.x() * scale), int(p.y() * scale));
    };
    EXPECT_EQ(colourAt(20), kFullColour);  // first star
    EXPECT_EQ(colourAt(70), kFullColour);  // second star
    // The third star spans 80 to 120 and is cut at 100, so 85 and 115 lie well clear of the cut on
    // either side.
    EXPECT_EQ(colourAt(85), kFullColour);  // third star, left half
    EXPECT_EQ(colourAt(115), kEmptyColour); // third star, right half
    EXPECT_EQ(colourAt(140), kEmptyColour); // fourth star
}

class RatingLooks : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(RatingLooks, RowsOfStars)
{
    kit::testing::VirtualClock clock;
    // The current device is process-wide state, set here before the window and the views are
    // created so that they are built for the same device class.
    kit::Device::setCurrent(GetParam());
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(40, 44, 52));
    window.setRootView(root);
    const double width = window.bounds().width() - 40;
    const double height = GetParam() == kit::Device::Class::Pad ? 80 : 44;
    double y = 30;
    // Covers whole and half values up to a full row. Each row starts 20 points below the last: at
    // height 44 the tops are at 30, 94, 158 and 222.
    for (double value : {1.0, 2.5, 3.5, 5.0}) {
        auto *row = new kit::RatingView(QRectF(20, y, width, height));
        row->setEmptyImage(starImage(QColor(255, 255, 255, 90)));
        row->setFullImage(starImage(QColor(255, 204, 0)));
        row->setImageContentMode(kit::View::ContentMode::ScaleAspectFill);
        row->setRating(value);
        root->addSubview(row);
        y += height + 20;
    }
    kit::testing::Driver driver(window);
    // Checks only that the picture could be taken; how the stars look is not compared here. The
    // device name in the path keeps the pictures of the three devices apart.
    ASSERT_TRUE(driver.screenshot(screenshotPath(QStringLiteral("rating_") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, RatingLooks,
    ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
    deviceName);

} // namespace
