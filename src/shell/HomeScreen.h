#pragma once

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

#include <functional>
#include <memory>

// What the app's shell asks of the home screen (`MainViewController`, one layer up): the flags the
// start-up sets and the operations incoming links call. The home screens register the maker at
// start; without one there is no home screen. Main thread only.
class HomeScreen
{
public:
    using Maker = std::function<std::shared_ptr<HomeScreen>()>;

    virtual ~HomeScreen() = default;

    static void setMaker(Maker maker);
    // A new home screen, or null without a maker.
    static std::shared_ptr<HomeScreen> make();
    // The end of the first run: `home` becomes the app's home screen and is presented over `from`
    // behind a window fade of `fadeDuration`, then becomes the window's root; the controller
    // manager lets go of the first run's root and the installation's last tutorial screen (9) is
    // reported.
    static void handOver(kit::ViewController &from, const std::shared_ptr<HomeScreen> &home, double fadeDuration);

    virtual kit::ViewController::Ptr viewControllerPtr() = 0;
    // Opens the periodic-lesson screen the next time the home screen updates its views.
    virtual void setOpenPeriodicLessonPopup(bool open) = 0;
    // Opens the last played category the next time the home screen updates its views.
    virtual void setIsFromLastPlayedCategoryShortcutItem(bool fromShortcut) = 0;
    // The home screen is the visible screen of the app.
    virtual bool isPresented() const = 0;
    // Each answers false and does nothing unless the home screen is presented.
    virtual bool openCategoryWithId(qint64 categoryId) = 0;
    // 0 daily, 1 weekly.
    virtual bool openPeriodicLessonWithType(int type) = 0;
    virtual bool openChatBots() = 0;
    // 0 categories, 1 lessons, 2 statistics and profile, 3 leaderboard.
    virtual bool selectTabBarButtonWithStyle(int style) = 0;

    // ---- Called by the periodic-lesson popup, a child of the home screen.
    // The popup has closed: its view leaves and the tab bar shows again.
    virtual void onPeriodicLessonPinClosed() = 0;
    // The popup's entrance has ended: the pin's activity indicator stops.
    virtual void stopPeriodicLessonPinLoadingIndicator() = 0;
};
