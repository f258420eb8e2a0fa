/*
 * Keeps one registered maker and builds first-run screens from it, on request or when a sign-out
 * sends the learner back to the start; the restart runs from the log-out's callback.
 */
#include "shell/FirstRunScreen.h"

#include "server/UserManager.h"
#include "store/Util.h"

#include "kit/views/Window.h"

#include <QPointer>

namespace {
FirstRunScreen::Maker &firstRunMaker()
{
    // Built on first use, so a maker can be registered at any point of the start-up.
    static FirstRunScreen::Maker function;
    return function;
}
} // namespace

void FirstRunScreen::setMaker(Maker function) { firstRunMaker() = std::move(function); }

kit::ViewController::Ptr FirstRunScreen::make() { return firstRunMaker() ? firstRunMaker()() : nullptr; }

void FirstRunScreen::signOutFrom(kit::ViewController *screen, kit::ViewController *askFrom)
{
    // Turns null if the screen is deleted before the callback runs, and the restart is then
    // skipped.
    QPointer<kit::ViewController> self(screen);
    UserManager::sharedManager().logOutFromDoviriFromViewController(askFrom ? askFrom : screen, [self] {
        if (self)
            restartOver(self);
    });
}

void FirstRunScreen::restartOver(kit::ViewController *screen)
{
    // Cleared before the maker is tried, so the flag is reset even when no screen can be made.
    Util::setTutorialCompleted(false);
    kit::ViewController::Ptr start = make();
    if (!start) {
        qWarning("FirstRunScreen: no first-run screen is registered");
        return;
    }
    screen->presentViewController(start, true, [start] {
        if (kit::Window *window = kit::Window::keyWindow())
            window->setRootViewController(start);
    });
}
