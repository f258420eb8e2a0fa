/*
 * Stores the home screen's maker and carries out the switch from the first run to the home screen.
 * The app delegate learns of the new screen first, then it is presented, and the change of roots
 * and the report wait for the presentation's callback.
 */
#include "shell/HomeScreen.h"

#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerManager.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/views/Window.h"

namespace {
HomeScreen::Maker &homeMaker()
{
    static HomeScreen::Maker function;
    return function;
}
} // namespace

void HomeScreen::setMaker(Maker function) { homeMaker() = std::move(function); }

std::shared_ptr<HomeScreen> HomeScreen::make() { return homeMaker() ? homeMaker()() : nullptr; }

void HomeScreen::handOver(kit::ViewController &from, const std::shared_ptr<HomeScreen> &home, double fadeDuration)
{
    // The first run's last screen reported to the installation analytics.
    constexpr int kCompleteScreen = 9;
    if (AppDelegate *app = AppDelegate::shared())
        app->setMainViewController(home);
    IOUtilities::addKeyWindowFadeTransition(fadeDuration);
    // `home` must not be null here, while make() does return null without a maker, so the caller
    // has to check.
    const kit::ViewController::Ptr controller = home->viewControllerPtr();
    from.presentViewController(controller, false, [controller] {
        if (kit::Window *window = kit::Window::keyWindow())
            window->setRootViewController(controller);
        ControllerManager::sharedManager().setRootViewController(nullptr);
        UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(kCompleteScreen);
    });
}
