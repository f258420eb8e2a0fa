// An open drop-down list drawn on each device class and saved as PNG for a look: 31 items cut to
// the room below the button, the chosen one near the end scrolled as far as the list goes and
// check-marked, a disabled one greyed; checked at a few pixels.

#include "DropdownTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "toolkit/controls/DropdownCell.h"

#include "kit/foundation/Device.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

class DropdownScreenshots : public OnEachDevice
{
};

// The colour drawn at a point of the window (points).
QColor shownAt(const QImage &image, const QPointF &point)
{
    return image.pixelColor((point * kit::Window::scale()).toPoint());
}

TEST_P(DropdownScreenshots, AnOpenListOfLanguages)
{
    kit::testing::VirtualClock clock;
    auto host = std::make_shared<DropdownHostScreen>(kit::Device::screenSize(GetParam()).height() / 6);
    host->items = makeDropdownTestItems(31);
    kit::Window window(GetParam());
    window.setRootViewController(host);
    window.makeKeyAndVisible();
    host->selected = host->itemWithId(28);
    host->button->selectItem(host->selected);
    host->list->setDisabledItem(host->itemWithId(26));

    kit::testing::Driver driver(window);
    driver.tap(host->button);
    clock.advance(1);
    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("dropdown_open_") + kit::Device::name(GetParam()))));

    kit::TableView *table = host->list->tableView();
    auto *chosen = static_cast<DropdownCell *>(table->cellForRowAtIndexPath(kit::IndexPath{0, 27}));
    ASSERT_NE(chosen, nullptr);
    // The chosen row sits in the middle of the cut list, shaded darker than the blue around it.
    const QRectF list = host->list->maskingView()->convertRect(host->list->maskingView()->bounds(), nullptr);
    const QRectF row = chosen->convertRect(chosen->bounds(), nullptr);
    EXPECT_LT(list.bottom(), kit::Device::screenSize(GetParam()).height());
    EXPECT_TRUE(list.contains(row.center()));
    const QColor blue = shownAt(image, QPointF(list.left() / 2, list.center().y()));
    const QColor shaded = shownAt(image, QPointF(row.center().x(), row.top() + 2));
    EXPECT_LT(shaded.value(), blue.value());
    // Below the list's window the host shows through, untouched.
    EXPECT_EQ(shownAt(image, QPointF(list.center().x(), list.bottom() + 5)), blue);
}

INSTANTIATE_TEST_SUITE_P(Devices, DropdownScreenshots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
