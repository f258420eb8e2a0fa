/*
 * Drives the app for the walk tests: it starts the real app delegate against a local server, steps
 * a virtual clock and turns test steps into taps on the window. SetUp points the app at the
 * fixture's server, launch builds the delegate and then the driver on its window, and quit tears
 * both down in the opposite order. The looking and tapping helpers go through delegate_ and
 * driver_, so launch must have run before them. They wait in virtual time for a view to become
 * touchable before they tap it.
 */
#include "WalkthroughSupport.h"

#include "shell/CoachMarkView.h"
#include "shell/TabBarButton.h"
#include "speech/AudioMng.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include "kit/BuildConfig.h"
#include "kit/screens/TabBar.h"
#include "kit/images/ImageView.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioDevices.h"

#include <QDir>

namespace walk {

namespace {

// The local server as `make run` starts it: the built course's archives, spoken lines and chatbot
// scripts, its store in the fixture's folder (so it can stop and start again keeping its data).
devserver::Options builtCourseServer()
{
    devserver::Options options;
    options.contentDir = QStringLiteral(ZENTRA_SERVER_FILES);
    options.mediaDir = QStringLiteral(ZENTRA_MEDIA_FILES);
    options.courseDir = QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course");
    return options;
}

} // namespace

Walkthrough::Walkthrough()
    : server_(builtCourseServer())
{
}

void Walkthrough::SetUp()
{
    storetest::StoreTest::SetUp();
    // The control request below needs a running server, so a failed start ends the set-up here.
    ASSERT_TRUE(server_.started());
    // Speaking exercises on for learners of English, whom the device recogniser understands (the
    // server's defaults keep them off).
    const QJsonObject speaking{{QStringLiteral("nuanceFreeCategories"), true}, {QStringLiteral("nuancePaidCategories"), true}};
    ASSERT_TRUE(server().control(QStringLiteral("ab-values"), {{QStringLiteral("language_id"), kEnglish}, {QStringLiteral("values"), speaking}}).succeeded());
    savedDevice_ = kit::Device::current();
    // The address has to be replaced before launch, so that the app's first requests already go to
    // the local server.
    ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
    UserManager::sharedManager().reset();
    TimeSpentManager::sharedTimeSpentManager().reset();
    AppServices::install();
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
    kit::AudioDevices::setEnabled(false);
}

void Walkthrough::TearDown()
{
    // Alerts are closed without animation while the delegate still exists; the two seconds waited
    // below let closing work finish before quit destroys it.
    for (auto &alert : kit::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    AudioMng::sharedInstance().stopAudio();
    AudioMng::sharedInstance().stopBackgroundAudio();
    wait(2);
    quit();
    kit::Reachability::setSimulatedStatus(std::nullopt);
    ServerAddresses::resetServerOverride();
    Util::setInternetConnectionActive(false);
    IOUtilities::setRandomSource({});
    // Runs what quit left scheduled on the clock while the test's device is still the current one.
    clock_.advance(1);
    kit::Device::setCurrent(savedDevice_);
    kit::AudioDevices::setEnabled(true);
    storetest::StoreTest::TearDown();
}

// The device is set first because the window is created during the launch. The driver comes after
// the application's launch, since it is built on the delegate's window.
AppDelegate &Walkthrough::launch(Device device)
{
    kit::Device::setCurrent(device);
    // The app as built for learners of English: a fresh data folder teaches English.
    if (kit::UserDefaults::standard().integerForKey(QStringLiteral("TargetLang_Key")) == 0)
        MultiLang::setTargetLanguage(kEnglish);
    delegate_ = std::make_unique<AppDelegate>();
    kit::Application::shared().launch(delegate_.get(), {});
    clock_.advance(0);
    driver_ = std::make_unique<kit::testing::Driver>(*delegate_->window());
    clock_.advance(1);
    return *delegate_;
}

AppDelegate &Walkthrough::relaunch()
{
    // Read before quitting and handed back to launch, so the second start runs on the same kind of
    // device as the first.
    const Device device = kit::Device::current();
    wait(1);
    quit();
    clock_.advance(1);
    return launch(device);
}

// The driver goes first because it was built on the delegate's window. The application is
// terminated and reset while the delegate is still alive, and the shared managers are cleared last
// so that the next launch starts without their state.
void Walkthrough::quit()
{
    driver_.reset();
    kit::Application::shared().terminate();
    kit::Application::shared().resetForTesting();
    delegate_.reset();
    ControllerManager::sharedManager().resetForTesting();
    UserManager::sharedManager().reset();
    TimeSpentManager::sharedTimeSpentManager().reset();
}

// Languages and the tutorial mark are stored before the launch, so the app starts past its first
// run. The assertions end just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop as well.
void Walkthrough::launchReturning(Device device, int mother, int target)
{
    MultiLang::setMotherLanguage(mother);
    MultiLang::setTargetLanguage(target);
    Util::setTutorialCompleted(true);
    launch(device);
    ASSERT_TRUE(advanceUntil([&] { return home() && home()->isVisible(); }, 10)) << chain().toStdString();
    // The home screen can be visible before the guest's request has reached the server; sections
    // that rely on the guest must not start earlier.
    ASSERT_TRUE(settle([&] { return !requestsTo(QStringLiteral("user/new")).isEmpty(); })) << "the guest";
    wait(2);
}

bool Walkthrough::advanceUntil(const std::function<bool()> &done, double seconds, double step)
{
    // The leading :: is needed: without it the member of the same name hides the free function and
    // the call does not compile.
    return ::advanceUntil(clock_, done, seconds, step);
}

void Walkthrough::wait(double seconds)
{
    ::advance(clock_, seconds);
}

QImage Walkthrough::snap(const QString &name)
{
    // The counter is raised before use and padded to three digits, so a first shot named "home" is
    // saved as walk-001-home and files sort in walking order.
    const QImage image = window().renderImage();
    image.save(screenshotPath(QStringLiteral("walk-%1-%2").arg(++shots_, 3, 10, QLatin1Char('0')).arg(name)));
    return image;
}

QString Walkthrough::chain() const
{
    // Used in failure messages, so it has to work before a launch and after quit too.
    if (!delegate_ || !delegate_->window() || !delegate_->window()->rootViewController())
        return QStringLiteral("(no window)");
    QStringList names;
    for (kit::ViewController *at = delegate_->window()->rootViewController(); at; at = at->presentedViewController())
        names << QString::fromLatin1(at->metaObject()->className());
    return names.join(QStringLiteral(" > "));
}

MainViewController *Walkthrough::home() const
{
    if (!delegate_)
        return nullptr;
    // The delegate's main controller is tried first; when that is something else, such as a
    // container, the window's root is tried. Null means neither is the home screen.
    if (auto *home = dynamic_cast<MainViewController *>(delegate_->mainViewController()))
        return home;
    return delegate_->window() ? dynamic_cast<MainViewController *>(delegate_->window()->rootViewController()) : nullptr;
}

bool Walkthrough::homeAlone() const
{
    // home() is null without a delegate, and the short-circuit then keeps topScreen from
    // dereferencing it. Comparing with the root rather than with main also holds when the root is
    // a container around the home screen.
    MainViewController *main = home();
    return main && main->isPresented() && topScreen() == delegate_->window()->rootViewController();
}

kit::ViewController *Walkthrough::topScreen() const
{
    kit::ViewController *at = delegate_->window()->rootViewController();
    while (at && at->presentedViewController())
        at = at->presentedViewController();
    return at;
}

bool Walkthrough::touchable(const kit::View *view) const
{
    if (!view)
        return false;
    // The whole chain of superviews counts: an opaque button inside a container faded to 0 is not
    // touchable. Alpha below 0.01 is taken as invisible.
    for (const kit::View *at = view; at; at = at->superview())
        if (!at->isUserInteractionEnabled() || at->isHidden() || at->alpha() < 0.01)
            return false;
    return view->window() == delegate_->window();
}

// The pointer is read again at each step of the wait, so the view must outlive it.
void Walkthrough::tapWhenReady(const kit::View *view, const char *what, double seconds)
{
    ASSERT_TRUE(advanceUntil([&] { return touchable(view); }, seconds)) << what << " is not there to tap: " << chain().toStdString();
    driver_->tap(view);
}

void Walkthrough::tapTab(int style)
{
    MainViewController *main = home();
    ASSERT_TRUE(main && main->tabBar());
    kit::TabBar *bar = main->tabBar();
    int index = -1;
    // The item is found by identity, because a style number need not be the item's position in the
    // bar.
    for (int i = 0; i < int(bar->items().size()); ++i)
        if (bar->items()[size_t(i)] == main->tabBarItem(style))
            index = i;
    ASSERT_GE(index, 0) << "tab " << style;
    driver_->tap(bar->convertPoint(bar->itemRect(index).center(), nullptr));
}

void Walkthrough::tapCategoryPin(int categoryId)
{
    MainViewController *main = home();
    ASSERT_TRUE(main && main->isVisible()) << chain().toStdString();
    const auto frameOf = [&](const kit::View *view) { return view->convertRect(view->bounds(), nullptr); };
    const QRectF screen(QPointF(), window().bounds().size());
    kit::View *pin = nullptr;
    // A pin carries its record's "index" as view tag, not the category id, so the id is first
    // looked up in the list.
    for (const MainViewController::CategoryRecord &record : main->categoryList())
        if (record.value(QStringLiteral("category_id")).toInt() == categoryId)
            pin = main->view()->viewWithTag(record.value(QStringLiteral("index")).toInt());
    ASSERT_TRUE(pin) << "the pin of category " << categoryId;
    // One arrow tap a page, at most kNumberOfPages taps, so a pin that never comes into view ends
    // in the assertion below instead of an endless loop.
    for (int page = 0; page < MainViewController::kNumberOfPages && !screen.contains(frameOf(pin).center()); ++page) {
        // The arrow on the pin's side of the screen (the right one is on the left right to left).
        const bool right = frameOf(pin).center().x() > screen.right();
        const bool rightArrowOnTheRight = frameOf(main->imageRightArrow()).center().x() > screen.center().x();
        // Left to right, a pin to the right gives true == true and the right arrow. Right to left,
        // the same pin gives true == false and the left arrow, which then lies on the right.
        kit::View *arrow = right == rightArrowOnTheRight ? main->imageRightArrow() : main->imageLeftArrow();
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(arrow, "the arrow"));
        // Lets the scrolling end before the loop reads the pin's frame again.
        wait(1);
    }
    ASSERT_TRUE(screen.contains(frameOf(pin).center())) << "the pin is not on the screen";
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(pin, "the category's pin"));
}

bool Walkthrough::answerHint(const QString &name)
{
    // A std::function, because the lambda calls itself. The search goes depth first and skips
    // hints that cannot be touched, such as one fading out.
    std::function<CoachMarkView *(kit::View *)> find = [&](kit::View *view) -> CoachMarkView * {
        if (auto *hint = qobject_cast<CoachMarkView *>(view); hint && touchable(hint))
            return hint;
        for (kit::View *subview : view->subviews())
            if (CoachMarkView *hint = find(subview))
                return hint;
        return nullptr;
    };
    CoachMarkView *hint = window().view() ? find(window().view()) : nullptr;
    if (!hint)
        return false;
    wait(1);
    snap(name);
    // The tap may destroy the hint; the QPointer then turns null and the wait below ends without
    // touching a dead object.
    const QPointer<CoachMarkView> shown(hint);
    if (hint->targetView())
        driver_->tap(hint->targetView());
    else
        driver_->tap(hint->targetAbsoluteFrame().center());
    advanceUntil([&] { return !shown || !touchable(shown); }, 3);
    wait(1);
    return true;
}

void Walkthrough::answerAlerts(const QString &name)
{
    // Stops after four alerts, so that one which keeps coming back cannot hold the test forever.
    for (int answered = 0; answered < 4 && !alerts().empty(); ++answered) {
        // Holding the alert keeps it alive, so the comparison below cannot mistake a new alert at
        // the same address for it.
        const std::shared_ptr<kit::AlertView> alert = alerts().back();
        wait(0.5);
        snap(name);
        driver_->tap(alert->buttonView(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0));
        ASSERT_TRUE(advanceUntil([&] { return alerts().empty() || alerts().back() != alert; }, 3)) << "the alert stays";
        wait(0.5);
    }
}

} // namespace walk
