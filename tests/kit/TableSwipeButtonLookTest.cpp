// The look a table's delegate gives the button a swipe reveals: a colour and a picture in place of
// the title.
#include "kit/controls/Control.h"
#include "kit/images/Image.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QImage>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Five editable rows with a switchable look: while custom is false, both look methods pass the
// question on to the base delegate, so one class covers the kit's defaults as well.
class SwipeLookRows : public kit::TableViewDataSource, public kit::TableViewDelegate
{
public:
    kit::Image icon;
    QColor colour = QColor(255, 59, 48);
    bool custom = false;
    int numberOfRowsInSection(kit::TableView *, int) override { return 5; }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &) override
    {
        return table->dequeueReusableCellWithIdentifier("row");
    }
    bool canEditRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return true; }
    kit::Image imageForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &p) override
    {
        return custom ? icon : kit::TableViewDelegate::imageForDeleteConfirmationButtonForRowAtIndexPath(table, p);
    }
    QColor colorForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &p) override
    {
        return custom ? colour : kit::TableViewDelegate::colorForDeleteConfirmationButtonForRowAtIndexPath(table, p);
    }
};

struct LookCase
{
    const char *name;
    bool custom;
    std::optional<QColor> centre; // drawn at the button's centre (the title's is not looked at)
    QColor edge;   // near its top-left corner
};

class SwipeButtonLook : public ::testing::TestWithParam<LookCase>
{
protected:
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    SwipeLookRows rows;
};

TEST_P(SwipeButtonLook, TheDelegatesColourAndPictureFillTheRevealedButton)
{
    const LookCase &c = GetParam();
    QImage square(20, 20, QImage::Format_ARGB32);
    square.fill(QColor(0, 200, 0));
    rows.icon = kit::Image(square);
    // Blue is far from the default red, so a delegate answer that got ignored would show at the
    // button's edge.
    rows.colour = QColor(0, 0, 255);
    rows.custom = c.custom;
    window.setRootView(new kit::View);
    auto *table = new kit::TableView(QRectF(0, 0, 375, 440));
    table->registerClass<kit::TableViewCell>("row");
    window.rootView()->addSubview(table);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->layoutIfNeeded();
    // A null target converts to window coordinates, which the driver's touches use.
    const QPointF row = table->convertPoint(table->rectForRowAtIndexPath({0, 1}).center(), nullptr);
    // Drags row 1 to the left by 120 points; the clock then lets the reveal settle before any
    // pixel is read.
    driver.drag(row, row - QPointF(120, 0), 0.1, 5);
    clock.advance(0.5);
    ASSERT_TRUE(table->deleteButton());
    const QRectF frame = table->deleteButton()->convertRect(table->deleteButton()->bounds(), nullptr);
    const QImage shot = window.renderImage();
    // The picture can hold several pixels per point. The window is 375 points wide, so a shot of
    // 750 pixels gives scale 2 and the point (10, 20) is read at pixel (20, 40).
    const double scale = shot.width() / 375.0;
    auto at = [&](QPointF p) { return shot.pixelColor((p * scale).toPoint()); };
    if (c.centre) {
        EXPECT_EQ(at(frame.center()), *c.centre);
    }
    // Three points in from the corner lies outside the small picture around the centre, so this
    // reads the background colour.
    EXPECT_EQ(at(frame.topLeft() + QPointF(3, 3)), c.edge);
}

// The second case still stores the blue and the square in rows, but custom is false and they are
// not handed out, so its red edge comes from the base delegate.
INSTANTIATE_TEST_SUITE_P(Looks, SwipeButtonLook,
                         ::testing::Values(LookCase{"given_colour_and_picture", true, QColor(0, 200, 0), QColor(0, 0, 255)},
                                           LookCase{"default_red_with_its_title", false, std::nullopt, QColor(255, 59, 48)}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
