#pragma once

#include "kit/foundation/Device.h"
#include "kit/screens/ViewController.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <memory>
#include <optional>

// The window a screen under test is tried in: a window of a device whose root is a bare screen
// (the host that presents the screen under test), and the driver that taps and types in it.
// closeWindow releases the driver, the host and then the window, and puts the device back.
class ScreenWindow
{
protected:
    void openWindow(kit::Device::Class device)
    {
        if (!savedDevice_) // a second window in one test still puts back the first device
            savedDevice_ = kit::Device::current();
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
    }
    void closeWindow()
    {
        driver_.reset();
        host_.reset();
        window_.reset();
        if (savedDevice_)
            kit::Device::setCurrent(*savedDevice_);
        savedDevice_.reset();
    }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> host_;
    std::unique_ptr<kit::testing::Driver> driver_;

private:
    std::optional<kit::Device::Class> savedDevice_;
};
