#pragma once

// The whole app as a learner meets it: the real app object launched on the built sample course in
// a new data folder, against the local server on a free loopback port serving the built course's
// archives, media and chatbot scripts. The learner acts only through the testing driver (taps,
// drags, swipes, typing) and the virtual clock; the test reads screens to find what to touch and
// to check what they show. Each step can save a screenshot (ZENTRA_SCREENSHOT_DIR to look at them).

#include "store/StoreTestSupport.h"
#include "support/CourseIds.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "home/MainViewController.h"
#include "server/ServerAddresses.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/Application.h"
#include "kit/services/Reachability.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <memory>

class LessonCompleteViewController;

namespace walk {

using Device = kit::Device::Class;
using LanguageTable::kArabic;
using LanguageTable::kEnglish;
using LanguageTable::kGerman;
using LanguageTable::kSpanish;
// The home screen's tab styles (tapTab).
inline constexpr int kCategoriesTab = 0;
inline constexpr int kStatisticsTab = 2;
inline constexpr int kLeaderboardTab = 3;
// The food category: on the home screen's first page, not bundled, its archive on the local server.
using courseids::kFood;

class Walkthrough : public storetest::StoreTest
{
protected:
    Walkthrough();
    bool onSampleCourse() const override { return true; }
    void SetUp() override;
    void TearDown() override;

    // ---- The app ----
    // Starts the app on the current data folder on `device`. A first start shows the first-run
    // screen, teaching English (the target a fresh data folder is given before the first start).
    AppDelegate &launch(Device device = Device::Phone);
    // Quits the app (as the learner closing it) and starts it again on the same data folder.
    AppDelegate &relaunch();
    // Ends the app and lets go of what it held (the driver, the delegate, the shared managers).
    void quit();
    // The shortcut of a returning learner for working on one part of the walk: a learner of English
    // with Spanish as mother language who finished the first run earlier; the home screen shown.
    void launchReturning(Device device = Device::Phone, int mother = kSpanish, int target = kEnglish);

    AppDelegate &app() { return *delegate_; }
    kit::Window &window() { return *delegate_->window(); }
    kit::testing::Driver &driver() { return *driver_; }
    // The home screen once it is there (the root of the window, under what it presents).
    MainViewController *home() const;

    // ---- Time ----
    // Steps the clock until `done` holds, at most `seconds` of virtual time, waiting out the app's
    // real work (the server's replies, downloads, workers) in real time between steps; true when it held.
    bool advanceUntil(const std::function<bool()> &done, double seconds = 20, double step = 0.05);
    // Steps the clock by `seconds`, waiting out the app's real work between steps.
    void wait(double seconds);
    // Waits in real time (at most `milliseconds`) for the server's replies until `done` holds.
    bool settle(const std::function<bool()> &done, int milliseconds = 10000) { return settleOn(clock_, done, milliseconds); }

    // ---- Looking ----
    // Saves the window as "walk-<number>-<name>.png", numbered in the order of the walk; returns
    // the image.
    QImage snap(const QString &name);
    // The screens presented from the root up, by class name.
    QString chain() const;
    // The home screen is the window's root (itself after the first run, in a navigation container
    // after a start) and nothing is presented over it.
    bool homeAlone() const;
    // The topmost presented screen.
    kit::ViewController *topScreen() const;
    // The view and every view above it take touches and are shown, and it lies in the window.
    bool touchable(const kit::View *view) const;
    // Taps a view once it is touchable (at most `seconds`); fails the test otherwise.
    void tapWhenReady(const kit::View *view, const char *what, double seconds = 10);
    // Taps the home screen's tab bar item of `style` (0 categories .. 3 leaderboard); fails without it.
    void tapTab(int style);
    // Taps into a hint (coach mark) shown anywhere in the window, as it asks; true when there was one.
    bool answerHint(const QString &name);
    // Answers every alert shown (newest first) by tapping its cancel button (the first without one),
    // snapping each as `name`.
    void answerAlerts(const QString &name);
    // The alerts shown, newest last.
    static std::vector<std::shared_ptr<kit::AlertView>> alerts() { return kit::AlertView::visibleAlerts(); }

    // ---- The server ----
    devserver::Server &server() { return server_.server(); }
    // The requests the server received for an endpoint below "/v1/ios/" (or a path from "/").
    QList<QJsonObject> requestsTo(const QString &path) { return receivedRequestsTo(server(), path); }
    // The learning-unit logs the server received, oldest first.
    QList<QJsonObject> sentLogs() { return receivedLearningUnitLogs(server()); }

    // ---- Lessons (WalkLessonPlay.cpp) ----
    // Answers the exercise page on screen the way a learner would: rightly, or wrongly (a wrong
    // choice, tokens in the wrong order, a wrong word typed, silence spoken).
    void answerPage(bool right);
    // Plays the lesson on screen page by page until its result (or out-of-lives) screen shows;
    // `wrongPages` lists the pages (from 0) answered wrongly, `almostPages` the typing pages
    // answered with one letter off.
    void playLesson(const QList<int> &wrongPages = {}, const QList<int> &almostPages = {});
    // Continues through the result screen and the level-up or category-complete screens that
    // follow it until the screen the lesson started from is back (from the out-of-lives screen:
    // its end game). `onResult` looks at the result screen once its sequence has played.
    void leaveResult(const std::function<void(LessonCompleteViewController &)> &onResult = {});

    // ---- The walk's sections (each in its own file) ----
    void firstRun();              // new data folder to the home screen (WalkFirstRun.cpp)
    void homeAndLesson();         // a pin, a category, a lesson of every kind, lives, results
    void practice();              // vocabulary quiz, review, conversation, chatbot
    void dailyAndTabs();          // daily lesson, statistics, leaderboard, settings
    void accounts();              // sign-up, log-out, log-in
    void restart();               // the same data folder again
    void offline();               // the server down and back
    // From the home screen: the category's pin (scrolled to), its first lesson played with
    // `wrongPages` answered wrongly, the result left and the category closed, home again
    // (WalkAccounts.cpp).
    void playLessonFrom(int category, const QList<int> &wrongPages = {});
    // Pages the home screen to the category's pin and taps it.
    void tapCategoryPin(int category);

    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    DevServerFixture server_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<kit::testing::Driver> driver_;
    Device savedDevice_ = Device::Phone;
    int shots_ = 0;
    // The typing page answered next gets one letter off (playLesson's `almostPages`).
    bool almostNext_ = false;
    // The exercise screens answerPage answered (class names, in order), and the screens leaveResult
    // went through last time; read and clear them at will.
    QStringList pagesAnswered_;
    QStringList resultScreens_;
};

} // namespace walk
