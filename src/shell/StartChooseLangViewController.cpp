/*
 * Shows the first-run screen as a plain placeholder view and sends a learner back to it. Signing
 * out runs the log-out first, and its callback leads on to the restart, which swaps the window's
 * root once the new screen is up.
 */
#include "shell/StartChooseLangViewController.h"

#include "server/UserManager.h"
#include "shell/PlaceholderView.h"
#include "store/Util.h"

#include "kit/views/Window.h"

#include "kit/foundation/Device.h"

StartChooseLangViewController::StartChooseLangViewController() = default;

void StartChooseLangViewController::loadView()
{
    setView(new PlaceholderView(QRectF(QPointF(), kit::Device::screenSize())));
}

void StartChooseLangViewController::signOutFrom(kit::ViewController *screen, kit::ViewController *askFrom)
{
    // The log-out may end after the screen is gone; the guarded pointer then reads null and
    // nothing restarts.
    QPointer<kit::ViewController> self(screen);
    UserManager::sharedManager().logOutFromDoviriFromViewController(askFrom ? askFrom : screen, [self] {
        if (self)
            restartOver(self);
    });
}

void StartChooseLangViewController::restartOver(kit::ViewController *screen)
{
    Util::setTutorialCompleted(false);
    auto start = std::make_shared<StartChooseLangViewController>();
    screen->presentViewController(start, true, [start] {
        if (kit::Window *window = kit::Window::keyWindow())
            window->setRootViewController(start);
    });
}
