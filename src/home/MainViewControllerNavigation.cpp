// The home screen's way out: category pins (downloading a category's resources behind a progress
// alert when they are missing), the periodic-lesson popup, the chatbot pin, the four tabs, the
// language button and the entry points the shell's links and shortcuts land on.

#include "home/MainViewController.h"

#include "home/CategoryLessonViewController.h"
#include "home/LessonsProgressViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "shell/AppDelegate.h"
#include "shell/TabBarButton.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ResourcesDownloadProgressAlert.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/ProgressView.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/TabBar.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <QPointer>
#include <algorithm>
#include <utility>

// ---- Pin taps and downloads

kit::View *MainViewController::homeViewWithTag(int tag) const
{
    // The home content first: the tab screens' views share the home view and may use small tags too.
    if (viewContentWrapper_)
        if (kit::View *found = viewContentWrapper_->viewWithTag(tag))
            return found;
    // Before the view loads this returns null instead of building the view just to search it, so
    // callers must cope with a missing result.
    return isViewLoaded() ? viewIfLoaded()->viewWithTag(tag) : nullptr;
}

kit::ActivityIndicatorView *MainViewController::activityIndicatorWithTag(int tag) const
{
    // The cast also yields null when the tag belongs to another kind of view, so a wrong tag ends
    // in no spinner, not in a call on the wrong class.
    return qobject_cast<kit::ActivityIndicatorView *>(homeViewWithTag(tag));
}

// Turns each record into a plain variant map, keeping the list order, so that the whole category
// list can go along with a logged event.
QVariantList MainViewController::categoryListForReport() const
{
    QVariantList list;
    for (const CategoryRecord &record : categoryList_) {
        QVariantMap map;
        for (auto it = record.begin(); it != record.end(); ++it)
            map.insert(it.key(), it.value());
        list << map;
    }
    return list;
}

// Resolves the tapped view to a category record, then takes one of three ways: present at once
// when the resources are on the device, show the internet alert when offline, or download and
// present from the completion callback. Each way that does not present from here has to stop the
// spinner started at the top. For the third pin the tags are 102 for the button, 302 for its label
// and 402 for its indicator.
void MainViewController::onPinTap(kit::View *sender)
{
    // Pins are buttons; a name label, tagged pin tag + 200, passes itself when tapped.
    const int tag = !sender ? 0 : qobject_cast<kit::Button *>(sender) ? sender->tag() : sender->tag() - 200;
    kit::ActivityIndicatorView *indicator = activityIndicatorWithTag(tag + 300);
    if (indicator)
        indicator->startAnimating();

    // Position 2 comes from tag 102. A null sender gave tag 0, so its position is -100 and the
    // range check below turns it away.
    const qsizetype position = tag - kPinTagBase;
    if (position < 0 || position >= categoryList_.size()) {
        // Opening the previously selected category instead would answer the wrong pin.
        Util::logFlurryEventFromMethod(QStringLiteral("onPinTap:"), this, position, categoryListForReport());
        if (indicator)
            indicator->stopAnimating();
        return;
    }
    // Must be set before the screen is presented: getTappedPin reads this record's "index" to find
    // where the transition starts.
    selCategory_ = categoryList_.at(position);
    // Clears what an earlier chatbot tap left behind; otherwise the transition would start from
    // the chatbot pin.
    chatBotPinTapped_ = false;
    const int categoryId = selCategory_->value(QStringLiteral("category_id")).toInt();
    qInfo("Category %ld Clicked", long(categoryId));

    // Built before the resources are checked because both the direct path and the download's
    // completion present it. During a download the completion callback's shared pointer keeps it
    // alive.
    auto controller = makeCategoryScreen([categoryId](CategoryLessonViewController &screen) {
        screen.setCategoryLessonId(categoryId, 0, false);
    });

    if (ResourcesDownloader::isResourcesAvailableForCategory(categoryId)) {
        presentCategoryLessonViewController(controller, indicator);
        return;
    }
    // Checked only once resources are known to be missing, so a category already downloaded opens
    // offline too.
    if (!Util::isInternetConnectionActive()) {
        if (indicator)
            indicator->stopAnimating();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    // The bar is reused from one download to the next, so its old value is cleared before the
    // alert comes up.
    if (progressBar_)
        progressBar_->setProgress(0);
    if (progressAlert_)
        progressAlert_->show();
    // The download can outlast both the home screen and the pin's indicator, so the callbacks hold
    // guarded pointers and test them at each use.
    QPointer<MainViewController> self(this);
    QPointer<kit::ActivityIndicatorView> spinner(indicator);
    resourcesDownloader_->downloadResourcesForCategory(
        categoryId,
        [self](float fraction) {
            if (self && self->progressBar_)
                self->progressBar_->setProgress(fraction);
        },
        [self, spinner, controller](bool success) {
            // With the home screen gone nothing is presented, and the prepared category screen is
            // released together with the callback.
            if (!self)
                return;
            // The downloader shows its own alert for a failure; the learner stays here.
            if (self->progressAlert_)
                self->progressAlert_->dismissWithClickedButtonIndex(0, true);
            if (self->progressBar_)
                self->progressBar_->setProgress(0);
            // A spinner deleted in the meantime arrives as null, which the presenting method
            // accepts.
            if (success)
                self->presentCategoryLessonViewController(controller, spinner);
            else if (spinner)
                spinner->stopAnimating();
        });
}

// Common construction for category and chatbot screens. The order matters: setUp runs first
// because the view() call after it loads the view. As transitioning delegate, the home screen is
// later asked for the animators that grow the screen from a pin.
std::shared_ptr<CategoryLessonViewController>
MainViewController::makeCategoryScreen(const std::function<void(CategoryLessonViewController &)> &setUp)
{
    auto controller = std::make_shared<CategoryLessonViewController>();
    // What the screen shows is set before its view loads.
    setUp(*controller);
    controller->view()->setFrame(view()->bounds());
    controller->setDelegate(this);
    controller->setTransitioningDelegate(this);
    return controller;
}

// Closes the home screen to links while the category screen is coming up and keeps the pin
// spinning until the presentation completes. The indicator may be null.
void MainViewController::presentCategoryLessonViewController(const std::shared_ptr<CategoryLessonViewController> &controller,
                                                             kit::ActivityIndicatorView *indicator)
{
    // The flag drops before the call, so a link arriving during the transition finds isPresented_
    // false and is turned down.
    const bool wasPresented = isPresented_;
    isPresented_ = false;
    QPointer<kit::ActivityIndicatorView> spinner(indicator);
    presentViewController(controller, true, [spinner] {
        if (spinner)
            spinner->stopAnimating();
    });
    // Refused (another screen or transition is on its way): nothing covers the home screen, so
    // its links stay open and the pin stops spinning.
    if (controller->presentingViewController() == nullptr) {
        // Puts back the earlier value instead of plain true, since the flag may already have been
        // false when the pin was tapped.
        isPresented_ = wasPresented;
        if (spinner)
            spinner->stopAnimating();
    }
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning> MainViewController::animationControllerForPresented(kit::ViewController *,
                                                                                                              kit::ViewController *,
                                                                                                              kit::ViewController *)
{
    // Measured at presentation time, because scrolling moves the pins. If no pin is found, the
    // animator keeps the frame it was last given.
    if (kit::View *pin = getTappedPin())
        categoryAnimator_->setTappedViewAbsoluteFrame(IOUtilities::getAbsoluteFrameInView(pin, view()));
    return categoryAnimator_;
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning> MainViewController::animationControllerForDismissed(kit::ViewController *)
{
    // The same animator serves the way back and no new frame is set, so the screen returns to the
    // one given when it was presented.
    return categoryAnimator_;
}

// Finds the view the transition grows from. The chatbot pin is the answer after a chatbot tap,
// before any category was chosen, and when the record's index is outside the list: with 5
// categories, tags 100 to 104 are looked up and 105 falls through.
kit::View *MainViewController::getTappedPin() const
{
    // A record's "index" is its pin's tag, 100 + its position.
    if (!chatBotPinTapped_ && selCategory_) {
        const int tag = selCategory_->value(QStringLiteral("index")).toInt();
        if (tag >= kPinTagBase && tag - kPinTagBase < categoryList_.size())
            return homeViewWithTag(tag);
    }
    return buttonChatBotPin_;
}

void MainViewController::createResourcesDownloadProgressAlert()
{
    QPointer<MainViewController> self(this);
    ResourcesDownloadProgressAlert built =
        ResourcesDownloadProgressAlert::make(kit::Font::boldSystemFont(18), nullptr, [self] {
            // The alert closes itself after the tap, with or without the home screen.
            if (self)
                self->resourcesDownloader_->cancelDownload();
        });
    // The pieces are kept as members because onPinTap resets the bar, shows the alert and
    // dismisses it again in the completion callback.
    progressAlert_ = built.alert;
    progressViewLabel_ = built.label;
    progressBar_ = built.bar;
}

// Works back from a category id to its indicator: id 3 gives 3 + 400 - 1 = 402, the indicator of
// the pin tagged 102. This needs category N to stand at position N - 1 in the list.
void MainViewController::resourcesDownloadCancelledForCategory(int categoryId)
{
    // Category ids start at 1, indicator tags at 400.
    if (kit::ActivityIndicatorView *indicator = activityIndicatorWithTag(categoryId + kIndicatorTagBase - 1))
        indicator->stopAnimating();
}

// ---- The periodic-lesson popup

void MainViewController::observeLocalNotifications()
{
    // Removed with the home screen (it is the observer's owner).
    kit::NotificationCenter::defaultCenter().addObserver(this, AppDelegate::localNotificationReceivedNotification(),
                                                         [this](const kit::Notification &) { showPeriodicLessonPopup(); });
}

void MainViewController::onPeriodicLessonPinTap() { openPeriodicLessonViewController(); }

// Only starts the spinner and queues the rest, so the popup is not yet on screen when this
// returns.
void MainViewController::openPeriodicLessonViewController()
{
    if (kit::ActivityIndicatorView *indicator = activityIndicatorWithTag(kPeriodicIndicatorTag))
        indicator->startAnimating();
    // Once through the background queue: the pin's indicator gets a frame on screen before the
    // popup's view is built.
    QPointer<MainViewController> self(this);
    // The guarded pointer just passes through the background queue and is tested on the main
    // queue, where the views are touched.
    kit::DispatchQueue::background().async([self] {
        kit::DispatchQueue::main().async([self] {
            if (self)
                self->layPeriodicLessonPopupOver();
        });
    });
}

// Lays the popup over the home screen and swaps the tab bar for a picture of itself;
// onPeriodicLessonPinClosed undoes both.
void MainViewController::layPeriodicLessonPopupOver()
{
    if (periodicLessonViewController_ && periodicLessonViewController_->isPeriodicLessonPopupOpened()) {
        // Open already (the reminder came while it was up): no entrance will stop the pin.
        stopPeriodicLessonPinLoadingIndicator();
        Util::hideIndicator();
        return;
    }
    // While the popup enters the bar is hidden already and its picture stands in for it.
    if (tabBar_ && tabBar_->superview() && !tabBar_->isHidden()) {
        // A picture left from an earlier opening goes first, so that two never lie on top of each
        // other.
        IOUtilities::discard(imageViewTabBarScreenshot_);
        // Taken while the bar is still visible. The picture gets the bar's own frame and
        // superview, so it appears in exactly the same place, and the bar is hidden only
        // afterwards.
        auto *picture = new kit::ImageView(kit::Image(Util::getScreenshotOfView(tabBar_), kit::Device::scale()));
        picture->setFrame(tabBar_->frame());
        tabBar_->superview()->addSubview(picture);
        imageViewTabBarScreenshot_ = picture;
        tabBar_->setHidden(true);
    }
    if (periodicLessonViewController_) {
        kit::View *popup = periodicLessonViewController_->view();
        popup->setFrame(view()->bounds());
        view()->addSubview(popup);
        view()->bringSubviewToFront(popup);
    }
    Util::hideIndicator();
}

// Removes the popup's view but keeps its controller, so the next opening reuses it. The
// isViewLoaded check avoids building a view only to remove it.
void MainViewController::onPeriodicLessonPinClosed()
{
    if (periodicLessonViewController_ && periodicLessonViewController_->isViewLoaded())
        periodicLessonViewController_->view()->removeFromSuperview();
    if (tabBar_)
        tabBar_->setHidden(false);
    IOUtilities::discard(imageViewTabBarScreenshot_);
    // Cleared with the picture, because the next opening discards whatever this pointer still
    // refers to.
    imageViewTabBarScreenshot_ = nullptr;
}

void MainViewController::stopPeriodicLessonPinLoadingIndicator()
{
    if (kit::ActivityIndicatorView *indicator = activityIndicatorWithTag(kPeriodicIndicatorTag))
        indicator->stopAnimating();
}

// A reminder opens the popup only while the home view is in a window. Otherwise it is not saved
// for later; just the busy indicator is taken down.
void MainViewController::showPeriodicLessonPopup()
{
    if (isViewLoaded() && viewIfLoaded()->window())
        openPeriodicLessonViewController();
    else
        Util::hideIndicator();
}

// ---- The chatbot pin

void MainViewController::onChatBotPinTap()
{
    if (activityIndicatorViewChatBot_)
        activityIndicatorViewChatBot_->startAnimating();
    // Unlike a category pin, this path checks neither resources nor the connection and goes
    // straight to presenting.
    auto controller = makeCategoryScreen([](CategoryLessonViewController &screen) { screen.setShouldShowChatBots(true); });
    // The chatbots' screen grows from their pin, not from the last category tapped.
    chatBotPinTapped_ = true;
    // Shares the category path, so a refused presentation stops the chatbot spinner and restores
    // isPresented_ in the same way.
    presentCategoryLessonViewController(controller, activityIndicatorViewChatBot_);
}

// ---- Tabs

kit::ViewController *MainViewController::tabScreen(int style)
{
    // Style 0 is the home screen itself. Styles 1 to 3 are null until makeTabScreen has built
    // them, and again after discardViewController, so callers must test the result.
    switch (style) {
    case 0:
        return this;
    case 1:
        return lessonsProgressViewController_.get();
    case 2:
        return statisticsProfileViewController_.get();
    case 3:
        return leaderboardViewController_.get();
    default:
        return nullptr;
    }
}

TabBarButtonView *MainViewController::tabScreenProtocol(int style)
{
    // Null for a tab not built yet as well as for an unknown style, which lets callers use one
    // check for both.
    return dynamic_cast<TabBarButtonView *>(tabScreen(style));
}

kit::View *MainViewController::tabContentView(int style)
{
    // The other tabs' views are children of the home view, so a transition that hid the whole home
    // view would hide them too. Only the wrapper around the home content takes part.
    if (style == 0)
        return viewContentWrapper_;
    kit::ViewController *screen = tabScreen(style);
    return screen ? screen->view() : nullptr;
}

// Builds the screen for tab 1, 2 or 3, stores it in its member and installs it as a hidden child;
// other styles give null. The returned pointer is not owned by the caller.
kit::ViewController *MainViewController::makeTabScreen(int style)
{
    std::shared_ptr<kit::ViewController> screen;
    switch (style) {
    case 1:
        lessonsProgressViewController_ = std::make_shared<LessonsProgressViewController>(this);
        screen = lessonsProgressViewController_;
        break;
    case 2:
        statisticsProfileViewController_ = std::make_shared<StatisticsProfileViewController>();
        statisticsProfileViewController_->setMainViewController(this);
        statisticsProfileViewController_->setTabBarHeight(tabBar_ ? tabBar_->frame().height() : kit::TabBar::height);
        screen = statisticsProfileViewController_;
        break;
    case 3:
        leaderboardViewController_ = std::make_shared<LeaderboardViewController>();
        leaderboardViewController_->setMainViewController(this);
        screen = leaderboardViewController_;
        break;
    default:
        return nullptr;
    }
    // The view is asked for only after the screen has been given its main view controller and, for
    // the statistics, the bar's height, so these are in place when it loads.
    kit::View *content = screen->view();
    content->setFrame(view()->bounds());
    // Stays hidden until the tab transition brings it in.
    content->setHidden(true);
    addChildViewController(screen);
    // Placed beneath the home content, so whatever lies above that, such as the language panel,
    // also stays above the new tab.
    if (viewContentWrapper_ && viewContentWrapper_->superview() == view())
        view()->insertSubviewBelow(content, viewContentWrapper_);
    else
        view()->insertSubview(content, 0);
    // Reported last, when the child is registered and its view is in the hierarchy.
    screen->didMoveToParentViewController(this);
    return screen.get();
}

// Switches tabs: builds the target screen if needed, tells the outgoing one it will disappear,
// runs the transition and settles the selection flags and the "did" calls when it ends.
void MainViewController::didSelectItem(kit::TabBar *, kit::TabBarItem *item)
{
    auto *incomingItem = qobject_cast<TabBarButton *>(item);
    if (!incomingItem)
        return;
    // Without an earlier selection the home tab counts as the current one.
    const int from = lastSelectedTabBarButton_ ? lastSelectedTabBarButton_->buttonStyle() : 0;
    const int to = incomingItem->buttonStyle();
    // Tapping the current tab again changes nothing.
    if (from == to || !tabScreenProtocol(from) || to < 0 || to > 3)
        return;
    if (!tabScreen(to))
        makeTabScreen(to);
    kit::View *outgoingView = tabContentView(from);
    kit::View *incomingView = tabContentView(to);
    // Recorded before the transition ends, so another tap during it is compared with the new tab,
    // not the old one.
    lastSelectedTabBarButton_ = incomingItem;
    tabScreenProtocol(from)->tabBarViewWillDisappear();

    QPointer<MainViewController> self(this);
    // Captures style numbers instead of screen pointers. A memory warning may discard a screen
    // during the transition, so the screens are looked up again and each is tested for null.
    auto done = [self, from, to](bool) {
        if (!self)
            return;
        // Links and shortcuts are accepted only with the home tab in front: moving from 0 to 2
        // leaves this false, moving back to 0 makes it true.
        self->isPresented_ = to == 0;
        TabBarButtonView *outgoing = self->tabScreenProtocol(from);
        TabBarButtonView *incoming = self->tabScreenProtocol(to);
        if (outgoing)
            outgoing->setIsSelected(false);
        if (incoming)
            incoming->setIsSelected(true);
        if (outgoing)
            outgoing->tabBarViewDidDisappear();
        if (incoming)
            incoming->tabBarViewDidAppear();
    };
    // If either view is missing there is nothing to animate, but the flags and notices must still
    // be settled, so the completion runs directly.
    if (outgoingView && incomingView)
        IOUtilities::transitionToView(outgoingView, incomingView, done);
    else
        done(true);
}

// Runs at the end of a switch back to the home tab, where the home screen is the incoming screen,
// and brings its views up to date.
void MainViewController::tabBarViewDidAppear() { updateViewsAnimated(false); }

// Returns false only while the home screen is not in front. A style without a bar item still
// returns true, though nothing is switched.
bool MainViewController::selectTabBarButtonWithStyle(int style)
{
    if (!isPresented_)
        return false;
    if (TabBarButton *item = tabBarItem(style)) {
        if (tabBar_)
            tabBar_->setSelectedItem(item);
        // Calls the handler directly. Should it run twice for the same item, the second run ends
        // at its from == to check.
        didSelectItem(tabBar_, item);
    }
    return true;
}

void MainViewController::didReceiveMemoryWarning()
{
    SuperViewController::didReceiveMemoryWarning();
    // The screens not shown are made again on their next selection.
    for (int style = 1; style <= 3; ++style)
        if (TabBarButtonView *screen = tabScreenProtocol(style); screen && !screen->isSelected())
            discardViewController(tabScreen(style));
}

// Takes down one of the three built tab screens; null or another controller gives false and
// changes nothing. The emptied member makes tabScreen return null, which is what makes
// didSelectItem build the screen afresh.
bool MainViewController::discardViewController(kit::ViewController *controller)
{
    // Holds the screen after its member is emptied, so it survives until the removal steps below
    // are finished.
    std::shared_ptr<kit::ViewController> kept;
    if (controller && controller == lessonsProgressViewController_.get())
        kept = std::exchange(lessonsProgressViewController_, nullptr);
    else if (controller && controller == statisticsProfileViewController_.get())
        kept = std::exchange(statisticsProfileViewController_, nullptr);
    else if (controller && controller == leaderboardViewController_.get())
        kept = std::exchange(leaderboardViewController_, nullptr);
    if (!kept)
        return false;
    kept->willMoveToParentViewController(nullptr);
    // Uses the view only if it was loaded, since asking for view() would build one just to throw
    // it away.
    IOUtilities::discard(kept->viewIfLoaded());
    kept->removeFromParentViewController();
    return true;
}

// ---- Language button, the end of presented flows

void MainViewController::onChooseLanguageTap()
{
    // The panel is built on the first tap and kept. It starts at alpha 0, so that same tap goes on
    // to show it.
    if (!quickLanguageSelectViewController_) {
        quickLanguageSelectViewController_ = std::make_shared<QuickLanguageSelectViewController>();
        quickLanguageSelectViewController_->setParentBaseViewController(this);
        addChildViewController(quickLanguageSelectViewController_);
        kit::View *panel = quickLanguageSelectViewController_->view();
        panel->setFrame(view()->bounds());
        panel->setAlpha(0);
        view()->addSubview(panel);
        quickLanguageSelectViewController_->didMoveToParentViewController(this);
    }
    // The panel's alpha serves as its open state: exactly 0 means closed, and any other value
    // leads to hide().
    if (quickLanguageSelectViewController_->view()->alpha() != 0)
        quickLanguageSelectViewController_->hide();
    else
        quickLanguageSelectViewController_->show();
}

void MainViewController::viewWillDismissWithState(qint32 state)
{
    // A periodic lesson ended with a completion: the popup may show its hint.
    if (state != 0 && periodicLessonViewController_)
        periodicLessonViewController_->showCoachMark();
}

// ---- Entry points of the shell's links and shortcuts

bool MainViewController::openCategoryWithId(qint64 categoryId)
{
    // False means the home screen cannot take the link now. Past this check the result is true
    // even when no category matches.
    if (!isPresented_)
        return false;
    // Far outside the list is as good as just outside it, and keeps the pin's tag an int.
    const int id = int(std::clamp<qint64>(categoryId, 0, categoryList_.size() + 1));
    // Category N's pin has tag N + 99. With 5 categories, id 3 finds tag 102, while id 9 was
    // clamped to 6 and looks for tag 105, past the last pin. The scrolling happens even without a
    // match and then goes to the first page.
    kit::Button *pin = scrollToCategoryWithId(id);
    if (!pin) {
        // A link to a category this course does not have opens nothing.
        Util::logFlurryEventFromMethod(QStringLiteral("openCategoryWithId:"), this, categoryId - 1, categoryListForReport());
        return true;
    }
    // Goes through the normal tap, so the link gets the same resource check, download and
    // transition.
    onPinTap(pin);
    return true;
}

bool MainViewController::openPeriodicLessonWithType(int type)
{
    if (!isPresented_)
        return false;
    // A popup already open is left where it is, and only its tab changes.
    if (periodicLessonViewController_ && !periodicLessonViewController_->isPeriodicLessonPopupOpened()) {
        if (buttonPeriodicLessonPin_)
            scrollToPinButton(buttonPeriodicLessonPin_);
        onPeriodicLessonPinTap();
    }
    // The popup is laid over later from the main queue, so on a fresh opening the tab is chosen
    // before it becomes visible.
    if (periodicLessonViewController_)
        periodicLessonViewController_->changeToTab(type);
    return true;
}

bool MainViewController::openChatBots()
{
    // Same rule as for the other links: refused while the home screen is not in front.
    if (!isPresented_)
        return false;
    // Brings the pin's page into view first, because the transition measures the pin's frame where
    // it then stands.
    if (buttonChatBotPin_)
        scrollToPinButton(buttonChatBotPin_);
    onChatBotPinTap();
    return true;
}
