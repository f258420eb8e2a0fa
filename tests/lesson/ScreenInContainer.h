#pragma once

#include "server/ServerTestSupport.h"

#include "server/UserManager.h"
#include "shell/ControllerManager.h"

#include "kit/foundation/Device.h"
#include "kit/screens/ViewController.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <memory>
#include <optional>

// A window of one device with a bare container screen, into which a test places an exercise
// screen as the lesson container places its page's exercise: child first, then its view in the
// container's view.
struct ScreenInContainer
{
    // `frame` of the screen's view; the container's bounds without one.
    void place(const std::shared_ptr<kit::ViewController> &screen, kit::Device::Class device,
               const std::optional<QRectF> &frame = std::nullopt)
    {
        kit::Device::setCurrent(device);
        window = std::make_unique<kit::Window>(device);
        container = std::make_shared<kit::ViewController>();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        container->addChildViewController(screen);
        screen->view()->setFrame(frame.value_or(container->view()->bounds()));
        container->view()->addSubview(screen->view());
        screen->didMoveToParentViewController(container.get());
    }
    void reset()
    {
        container.reset();
        window.reset();
        kit::Device::setCurrent(kit::Device::Class::Phone);
    }

    std::unique_ptr<kit::Window> window;
    kit::ViewController::Ptr container;
};

// One exercise screen of class Screen placed in a container, for a learner of German, with the
// lesson's controllers at their start state before and after.
template <class Screen>
class PlacedScreenTest : public servertest::ServerTest
{
protected:
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        ControllerManager::sharedManager().resetForTesting();
        UserManager::sharedManager().createProfileWithTargetLanguage(2, 2);
    }
    void TearDown() override
    {
        screen_.reset();
        placed_.reset();
        ControllerManager::sharedManager().resetForTesting();
        servertest::ServerTest::TearDown();
    }

    ScreenInContainer placed_;
    std::shared_ptr<Screen> screen_;
};
