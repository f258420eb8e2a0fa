/*
 * Puts a form with text and number fields on a window, drives it on a virtual clock and checks
 * when the extra button over a number keyboard comes, how it is titled and placed, and when it
 * goes. open() builds window, form and driver for one device class; a test then moves the first
 * responder, advances clock_ and asks buttonShown(). The form is the delegate of its fields, which
 * is how their editing reaches SuperViewController. The keyboard, the device and the clock's
 * timers are shared, so TearDown() winds them down before the base fixture goes.
 */
#include "support/Devices.h"
#include "support/Screenshots.h"
#include "server/ServerTestSupport.h"

#include "shell/SuperViewController.h"

#include "kit/controls/Button.h"
#include "kit/text/Keyboard.h"
#include "kit/text/Label.h"
#include "kit/text/TextField.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"

using servertest::ServerTest;

namespace {

// A form with a text field, two number-pad fields (the second with the "Go" key) and a phone pad.
class FormScreen : public SuperViewController
{
public:
    void loadView() override
    {
        // The size comes from the current device, so the device has to be set before this view is
        // loaded.
        auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
        root->setBackgroundColor(QColor(236, 240, 244));
        setView(root);
        const double width = root->bounds().width() - 40;
        auto make = [&](double y, const QString &placeholder, kit::TextInputTraits::KeyboardType type,
                        kit::TextInputTraits::ReturnKeyType key) {
            auto *field = new kit::TextField(QRectF(20, y, width, 40));
            field->setPlaceholder(placeholder);
            field->setBackgroundColor(Qt::white);
            field->setKeyboardType(type);
            field->setReturnKeyType(key);
            // Without the delegate the controller would not hear that a field begins or ends
            // editing, and no button would come.
            field->setDelegate(this);
            root->addSubview(field);
            return field;
        };
        using KB = kit::TextInputTraits::KeyboardType;
        using RK = kit::TextInputTraits::ReturnKeyType;
        name = make(60, QStringLiteral("Name"), KB::Default, RK::Default);
        age = make(120, QStringLiteral("Age"), KB::NumberPad, RK::Default);
        code = make(180, QStringLiteral("Code"), KB::NumberPad, RK::Go);
        phone = make(240, QStringLiteral("Phone"), KB::PhonePad, RK::Default);
    }

    // The four fields are null until loadView() has run, so tests touch them only after open().
    kit::TextField *name = nullptr;
    kit::TextField *age = nullptr;
    kit::TextField *code = nullptr;
    kit::TextField *phone = nullptr;
};

class DoneButton : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base goes first: resources_ and savedResources_, read just below, are its members.
        ServerTest::SetUp();
        // The app's art as well (the button's key pictures).
        kit::AppPaths::setResourceDirectories(QStringList{resources_} + savedResources_);
    }
    // The device is set before the form exists because loadView() takes its size from it. The
    // driver comes last, as it needs the finished window.
    void open(kit::Device::Class device)
    {
        kit::Device::setCurrent(device);
        window = std::make_unique<kit::Window>(device);
        screen = std::make_shared<FormScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Advancing by zero runs what is already due without moving the time.
        clock_.advance(0);
        driver = std::make_unique<kit::testing::Driver>(*window);
    }
    // The driver refers to the window and so goes before it. The extra second lets timers left by
    // the closing screen run out while the base fixture still stands.
    void TearDown() override
    {
        driver.reset();
        screen.reset();
        window.reset();
        clock_.advance(1);
        kit::Device::setCurrent(kit::Device::Class::Phone);
        ServerTest::TearDown();
    }
    // The button object can exist without being on screen, so it counts as shown only while it has
    // a superview.
    bool buttonShown() const { return screen->customDoneButton() && screen->customDoneButton()->superview(); }

    std::unique_ptr<kit::Window> window;
    std::shared_ptr<FormScreen> screen;
    std::unique_ptr<kit::testing::Driver> driver;
};

} // namespace

TEST_F(DoneButton, ItAppearsOverNumberPadsStaysBetweenThemAndGoesWithATextKeyboard)
{
    open(kit::Device::Class::Phone);
    screen->name->becomeFirstResponder();
    clock_.advance(0.5);
    EXPECT_FALSE(buttonShown()) << "a text keyboard has its own return key";

    screen->age->becomeFirstResponder();
    // At 0.05 s the delay is still running; the next step brings the total to 0.15 s, just past
    // it.
    clock_.advance(0.05);
    EXPECT_FALSE(buttonShown()) << "shown 0.1 s later";
    clock_.advance(0.1);
    ASSERT_TRUE(buttonShown());
    // The frames are compared 0.45 s after the field took the focus, not at the moment the button
    // first appears.
    clock_.advance(0.3);
    const QRectF keyboard = kit::Keyboard::shared().frame();
    EXPECT_EQ(screen->customDoneButton()->frame(), SuperViewController::doneButtonFrame(keyboard));
    EXPECT_EQ(screen->customDoneButton()->frame().bottomLeft(), keyboard.bottomLeft());
    EXPECT_EQ(screen->customDoneButton()->titleLabel()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(screen->isKeyboardShowing());

    screen->code->becomeFirstResponder();
    clock_.advance(0.5);
    EXPECT_TRUE(buttonShown()) << "from one number pad to the next it stays";
    EXPECT_EQ(screen->lastReturnKeyType(), SuperViewController::kReturnKeyGo);
    EXPECT_EQ(screen->editingField(), screen->code);
    // The last subview is drawn on top, so the button has to be at the back of this list to stay
    // visible.
    kit::View *top = screen->customDoneButton()->superview()->subviews().back();
    EXPECT_EQ(top, screen->customDoneButton()) << "above the keyboard panel shown again for the new field";

    screen->phone->becomeFirstResponder();
    clock_.advance(0.5);
    EXPECT_TRUE(buttonShown()) << "a phone pad needs it too";

    screen->name->becomeFirstResponder();
    clock_.advance(0.5);
    EXPECT_FALSE(buttonShown());
    EXPECT_EQ(screen->lastKeyboardType(), 0);
}

TEST_F(DoneButton, TappingItEndsTheEditingAndTheGoKeyIsNamed)
{
    open(kit::Device::Class::Phone);
    screen->code->becomeFirstResponder();
    clock_.advance(0.5);
    ASSERT_TRUE(buttonShown());
    // The title follows the field's return key: "code" was made with Go, while "age" with the
    // default key gives "Done".
    EXPECT_EQ(screen->customDoneButton()->titleLabel()->text(), QStringLiteral("Go"));
    driver->tap(screen->customDoneButton());
    clock_.advance(0.5);
    EXPECT_FALSE(screen->code->isFirstResponder());
    EXPECT_FALSE(buttonShown());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
}

TEST_F(DoneButton, EditingEndedBeforeTheKeyboardCameLeavesNoButtonAndNoTimerBehind)
{
    open(kit::Device::Class::Phone);
    // Hiding the keyboard and waiting a second settles its timers, so that the count taken next is
    // a steady baseline.
    kit::Keyboard::shared().hide();
    clock_.advance(1);
    const int pending = kit::Clock::shared().pendingCount();
    screen->textFieldShouldBeginEditing(*screen->age); // asked, but the field never began
    clock_.advance(0.15);
    EXPECT_FALSE(buttonShown());
    // Five seconds leave ample time for a timer that keeps renewing itself to show up as a count
    // above the baseline.
    clock_.advance(5);
    EXPECT_EQ(kit::Clock::shared().pendingCount(), pending) << "no endless asking again";
}

class DoneButtonShots : public DoneButton, public ::testing::WithParamInterface<kit::Device::Class> {};

TEST_P(DoneButtonShots, NumberPadWithTheDoneButton)
{
    open(GetParam());
    // "age" has the default return key, so the title looked for in the picture is "Done".
    screen->age->becomeFirstResponder();
    clock_.advance(1);
    ASSERT_TRUE(buttonShown());
    const QString path = screenshotPath(QStringLiteral("done_button_%1").arg(kit::Device::name(GetParam())));
    ASSERT_TRUE(driver->screenshot(path));
    const QImage shot(path);
    // The button's title is drawn inside the keyboard's bottom-left key cell.
    const QRectF frame = screen->customDoneButton()->frame();
    EXPECT_EQ(frame.bottomLeft(), kit::Keyboard::shared().frame().bottomLeft());
    // The picture has two pixels to a point, hence the factor 2 on the frame. The search stops at
    // the first pixel darker than 120 on the grey scale of 0 to 255.
    bool ink = false;
    for (int x = int(frame.left() * 2); x < int(frame.right() * 2) && !ink; ++x)
        for (int y = int(frame.top() * 2); y < int(frame.bottom() * 2) && !ink; ++y)
            ink = qGray(shot.pixel(x, y)) < 120;
    EXPECT_TRUE(ink) << "the title shows over the keyboard panel";
}

// deviceName turns the device class into the readable suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Devices, DoneButtonShots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad), deviceName);
