/*
 * Switches one screen between three leaderboards: points, streak and countries. loadViews() puts
 * each list in its own wrapper view and shows points; a tap then fades the current wrapper out
 * and, when that ends, fades the next one in and reloads its list. The isSortBy flags say which
 * list is current, while isAnimationsRunning_ and runningFades_ keep a second switch from starting
 * during the first. The update hooks refresh lists, texts and numbers, and read the same flags
 * where just the current list needs a reload.
 */
#include "progress/views/LeaderboardViewController.h"

#include "progress/profile/LeaderboardXPProgressView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "settings/FriendsConnectViewController.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/controls/ToggleButton.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

LeaderboardViewController::LeaderboardViewController() = default;

LeaderboardViewController::~LeaderboardViewController() = default;

void LeaderboardViewController::viewDidLoad()
{
    // Set before the base viewDidLoad() so that the choice is already in place when the base runs.
    setLoadViewsOnLoad(true);
    BaseViewController::viewDidLoad();
}

// ---- Building

void LeaderboardViewController::loadViews()
{
    IOUtilities::setTapAction(viewChooseLanguageButton_, [this](kit::GestureRecognizer &) { onChooseLanguageTap(); });
    buttonFriendsConnect_->addTarget(this, [this](kit::Control *) { onFriendsConnectTap(); }, kit::Control::TouchUpInside);
    buttonPoints_->addTarget(this, [this](kit::Control *) { onButtonPointsTap(); }, kit::Control::TouchUpInside);
    buttonStreak_->addTarget(this, [this](kit::Control *) { onButtonStreakTap(); }, kit::Control::TouchUpInside);
    buttonToggle_->addTarget(this, [this](kit::Control *) { onToggleButtonTap(); }, kit::Control::TouchUpInside);

    imageViewTargetFlag_->setClipsToBounds(true);
    // Half the width as radius turns a square flag view into a circle: a side of 40 gives a radius
    // of 20.
    imageViewTargetFlag_->layer()->setCornerRadius(imageViewTargetFlag_->frame().width() / 2);
    imageViewTargetFlag_->layer()->setBorderWidth(1);
    imageViewTargetFlag_->layer()->setBorderColor(Qt::white);
    const std::optional<LanguageInfo> language = Util::getInfoForTargetLanguage();
    imageViewTargetFlag_->setImage(language ? kit::Image::named(language->countryFlagImageName) : kit::Image());
    labelTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_LEADERBOARD")));

    // The containers must exist before any tap, since the handlers use points_, streak_ and
    // countryTop_ without checking them.
    loadLeaderboards();

    buttonPoints_->setEnabled(false);
    buttonToggle_->setEnabled(true);
    buttonStreak_->setEnabled(true);
    isSortByPoints_ = true;
    isSortByStreak_ = false;
    isSortByCountryTop_ = false;
    // Without animation the filter's completion runs before the call returns, so the buttons and
    // flags are settled here and agree with the values set above.
    setPointsFilterActive(true, false);
    setStreakFilterActive(false, false);

    // Half the height as radius gives the filter backgrounds fully rounded ends.
    viewPoints_->layer()->setCornerRadius(viewPoints_->frame().height() / 2);
    viewStreak_->layer()->setCornerRadius(viewStreak_->frame().height() / 2);

    // The toggle holds its data source strongly; this screen outlives its own view's toggle.
    buttonToggle_->setDataSource(std::shared_ptr<ToggleButtonDataSource>(std::shared_ptr<ToggleButtonDataSource>(), this));
    buttonToggle_->setToggleDuration(kToggleDuration);

    viewLeaderboardXP_->setTextSize(IOUtilitiesGlobals::isPad() ? 22 : 16);
    for (kit::Label *label : labelsFontRegular_)
        KVXUtilities::setRegularFont(label);
    for (kit::Label *label : labelsFontLight_)
        KVXUtilities::setLightFont(label);
}

void LeaderboardViewController::loadLeaderboards()
{
    // The content height is read once and used for all three lists, so viewContent_ must have its
    // final size by now.
    const double height = viewContent_->bounds().height();
    // Each entry ties the member to fill with its wrapper and its leaderboard type, 0 for points
    // and 1 for streak, so that both containers go through the same steps.
    const struct
    {
        std::shared_ptr<LeaderboardTabViewController> *container;
        kit::View *wrapper;
        int type;
    } containers[] = {{&points_, viewWrapperLeaderboardTabViewPoints_, 0}, {&streak_, viewWrapperLeaderboardTabViewStreak_, 1}};
    for (const auto &entry : containers) {
        auto container = std::make_shared<LeaderboardTabViewController>(entry.type);
        // The container gets its link to this screen before its view is first asked for.
        container->setLeaderboardViewController(this);
        // Containment runs in a fixed order: add the child controller, insert its view, then tell
        // the child that it has moved. The countries list below follows the same order.
        addChildViewController(container);
        kit::View *containerView = container->view();
        containerView->setFrame(QRectF(0, 0, entry.wrapper->bounds().width(), height));
        entry.wrapper->addSubview(containerView);
        container->didMoveToParentViewController(this);
        container->setLeaderboardType(entry.type);
        *entry.container = container;
    }
    // Hidden wrappers stay in place with alpha 0. Points keeps its alpha, matching the filter that
    // loadViews() makes active.
    viewWrapperLeaderboardTabViewStreak_->setAlpha(0);

    countryTop_ = std::make_shared<LeaderboardTableViewController>(3, height);
    addChildViewController(countryTop_);
    kit::View *countriesView = countryTop_->view();
    countriesView->setFrame(QRectF(0, 0, viewWrapperLeaderboardTableViewCountryTop_->bounds().width(), height));
    viewWrapperLeaderboardTableViewCountryTop_->addSubview(countriesView);
    countryTop_->didMoveToParentViewController(this);
    viewWrapperLeaderboardTableViewCountryTop_->setAlpha(0);
    countryTop_->setLeaderboardType(0);
    countryTop_->setLeaderboardCategory(1);
    countryTop_->setLeaderboardScope(2);

    // Just the points list may load web data at the start. Streak and countries get their
    // permission in their tap handlers, when the user first asks for them.
    points_->setCanLoadWebData(true);
}

// Supplies the content of the toggle's parts: 0 is the current user's picture, any other part the
// globe. The toggle reaches this object through a shared_ptr that owns nothing, so it neither
// keeps the screen alive nor deletes it. Each call builds a new view.
kit::View *LeaderboardViewController::viewForToggleButtonPart(int part, double side)
{
    const QRectF frame(0, 0, side, side);
    auto *content = new kit::View(frame);
    auto *image = new kit::ImageView(frame);
    content->addSubview(image);
    if (part == 0) {
        KVXUtilities::loadProfilePictureForUser(image, UserManager::sharedManager().currentUser(), KVXUtilities::PlaceholderAvatarToggle);
        // The toggle's part clips to its own round shape.
        image->layer()->setCornerRadius(0);
    } else {
        image->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        image->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("globe-icon-big"))));
    }
    return content;
}

// ---- Tab life

void LeaderboardViewController::tabBarViewDidAppear()
{
    // The hooks do nothing while another tab is selected, so the screen and both player containers
    // catch up here.
    updateViewsAnimated(false);
    points_->updateViewsAnimated(false);
    streak_->updateViewsAnimated(false);
}

// Closes the popups and lets the player containers drop their views. The null checks matter
// because popups are created on first use and the tab may go away before the containers are built.
void LeaderboardViewController::tabBarViewWillDisappear()
{
    if (quickLanguageSelectViewController_)
        quickLanguageSelectViewController_->hide();
    if (friendsConnectViewController_)
        friendsConnectViewController_->hide();
    if (points_)
        points_->unloadViews();
    if (streak_)
        streak_->unloadViews();
}

kit::View *LeaderboardViewController::popupHostView() const
{
    // Asks for the view only if it is loaded, so looking for a popup host does not itself build
    // the screen.
    return viewIfLoaded();
}

void LeaderboardViewController::updateFriendsLeaderboard()
{
    // When countries are shown both flags are false and nothing is updated. During an animated
    // switch the flags still name the old list until the filter animation ends.
    if (isSortByPoints_ && points_)
        points_->updateFriendsLeaderboard();
    else if (isSortByStreak_ && streak_)
        streak_->updateFriendsLeaderboard();
}

// ---- Popups

void LeaderboardViewController::onChooseLanguageTap()
{
    // The popup is created on the first tap and kept for later ones. It starts with alpha 0, which
    // the check below reads as hidden, so the first tap goes on to show it.
    if (!quickLanguageSelectViewController_) {
        quickLanguageSelectViewController_ = std::make_shared<QuickLanguageSelectViewController>();
        quickLanguageSelectViewController_->setParentBaseViewController(this);
        addChildViewController(quickLanguageSelectViewController_);
        kit::View *popup = quickLanguageSelectViewController_->view();
        popup->setFrame(view()->bounds());
        popup->setAlpha(0);
        view()->addSubview(popup);
        quickLanguageSelectViewController_->didMoveToParentViewController(this);
    }
    // Alpha serves as the open state: anything but 0, even partway through a fade, counts as open
    // and is hidden.
    if (quickLanguageSelectViewController_->view()->alpha() != 0)
        quickLanguageSelectViewController_->hide();
    else
        quickLanguageSelectViewController_->show();
}

// Works like the language popup, with creation on first use and alpha as the open state, but sets
// no frame here. The popup also gets a link back to this screen before its view is created.
void LeaderboardViewController::onFriendsConnectTap()
{
    if (!friendsConnectViewController_) {
        friendsConnectViewController_ = std::make_shared<FriendsConnectViewController>();
        friendsConnectViewController_->setLeaderboardViewController(this);
        addChildViewController(friendsConnectViewController_);
        kit::View *popup = friendsConnectViewController_->view();
        popup->setAlpha(0);
        view()->addSubview(popup);
        friendsConnectViewController_->didMoveToParentViewController(this);
    }
    if (friendsConnectViewController_->view()->alpha() != 0)
        friendsConnectViewController_->hide();
    else
        friendsConnectViewController_->show();
}

// ---- Filter looks

void LeaderboardViewController::setFilterView(kit::View *view, kit::Label *label, bool active, bool animated, Completion completion)
{
    // An active filter is dark cyan at half opacity with regular type and no shadow; an inactive
    // one is opaque cyan with light type and a thin shadow.
    const QColor colour = active ? KVXUtilities::getDarkCyanColor() : KVXUtilities::getCyanColor();
    QColor background = colour;
    if (active)
        background.setAlphaF(0.5);
    // The size is read from the current font so that a change of weight keeps it.
    const double size = kit::Font::size(label->font());
    QPointer<kit::Label> text(label);
    const auto change = [view, text, background, active, size] {
        view->setBackgroundColor(background);
        if (text)
            text->setFont(active ? KVXUtilities::regularFontWithSize(size) : KVXUtilities::lightFontWithSize(size));
    };
    KVXUtilities::setThinShadowVisible(view, !active, animated ? kFilterDuration : 0);
    // The direct path changes the look and runs the completion before returning, so callers can
    // rely on the new state at once.
    if (!animated) {
        change();
        completion();
        return;
    }
    // The completions passed in capture a plain this, so the guard has to be tested before they
    // are called.
    QPointer<LeaderboardViewController> self(this);
    kit::View::animateWithDuration(kFilterDuration, change, [self, completion](bool) {
        if (!self)
            return;
        // A switch is over when its last fade has ended, not when a button has its look.
        if (self->runningFades_ == 0)
            self->isAnimationsRunning_ = false;
        completion();
    });
}

// The sort flag and the buttons change in the completion. With animation, isSortByPoints_
// therefore keeps its old value until the filter animation ends. The active filter's button is
// disabled, so the list already shown can't be chosen again.
void LeaderboardViewController::setPointsFilterActive(bool active, bool animated)
{
    setFilterView(viewPoints_, labelTextPoints_, active, animated, [this, active] {
        buttonToggle_->setEnabled(true);
        buttonPoints_->setEnabled(!active);
        isSortByPoints_ = active;
    });
}

void LeaderboardViewController::setStreakFilterActive(bool active, bool animated)
{
    setFilterView(viewStreak_, labelTextStreak_, active, animated, [this, active] {
        buttonToggle_->setEnabled(true);
        buttonStreak_->setEnabled(!active);
        isSortByStreak_ = active;
    });
}

// ---- Fades between leaderboards

void LeaderboardViewController::fadeOutView(kit::View *wrapper, Completion completion)
{
    // The flag blocks further taps and the counter tracks fades still running. A normal switch
    // takes the counter from 0 to 1 for the fade out, back to 0, to 1 for the fade in, and to 0
    // again.
    isAnimationsRunning_ = true;
    ++runningFades_;
    // Starts from the untransformed size, in case an earlier fade left a scale on the wrapper.
    wrapper->setTransform(QTransform());
    QPointer<LeaderboardViewController> self(this);
    kit::View::animateWithDuration(
        kFadeDuration,
        [wrapper] {
            wrapper->setAlpha(0);
            wrapper->setTransform(QTransform::fromScale(kFadeScale, kFadeScale));
        },
        [self, completion](bool) {
            if (!self)
                return;
            // The count drops before the completion runs, because the completion usually starts
            // the next fade, which raises it again. isAnimationsRunning_ is left set here, and the
            // fade in clears it when it ends.
            --self->runningFades_;
            completion();
        });
}

// Alpha is not reset here: the wrapper is expected to be at 0 already, from loadLeaderboards() or
// its last fade out. The starting scale is the one at which fadeOutView() ends.
void LeaderboardViewController::fadeInView(kit::View *wrapper)
{
    isAnimationsRunning_ = true;
    ++runningFades_;
    wrapper->setTransform(QTransform::fromScale(kFadeScale, kFadeScale));
    QPointer<LeaderboardViewController> self(this);
    kit::View::animateWithDuration(
        kFadeDuration,
        [wrapper] {
            wrapper->setAlpha(1);
            wrapper->setTransform(QTransform());
        },
        [self](bool) {
            if (!self)
                return;
            // Clears the block just when no other fade is running, so overlapping fades can't
            // release it early.
            if (--self->runningFades_ == 0)
                self->isAnimationsRunning_ = false;
        });
}

// Fades out whichever list the flags name as current and runs the completion afterwards. Callers
// must call it before the flags move on to the new list, or it would pick the wrong wrapper.
void LeaderboardViewController::animateLostFocusForCurrentActiveSortControlButtonWithCompletion(Completion completion)
{
    isAnimationsRunning_ = true;
    if (isSortByPoints_) {
        setPointsFilterActive(false, true);
        // Remembers the players' list being left, so that the toggle can return to it from the
        // countries. The countries branch leaves this value alone.
        viewLastSorting_ = viewWrapperLeaderboardTabViewPoints_;
        fadeOutView(viewWrapperLeaderboardTabViewPoints_, std::move(completion));
    } else if (isSortByStreak_) {
        setStreakFilterActive(false, true);
        viewLastSorting_ = viewWrapperLeaderboardTabViewStreak_;
        fadeOutView(viewWrapperLeaderboardTabViewStreak_, std::move(completion));
    } else if (isSortByCountryTop_) {
        // Here the countries are left through a filter button, so the toggle has to be flipped
        // from code to match. The flag is cleared at once because no filter completion does it.
        buttonToggle_->toggle();
        isSortByCountryTop_ = false;
        fadeOutView(viewWrapperLeaderboardTableViewCountryTop_, std::move(completion));
    } else {
        // With no current list there is nothing to fade, but the completion still comes after the
        // length of one fade, so the next list appears with the usual timing.
        kit::after(kFadeDuration, std::move(completion), this);
    }
}

void LeaderboardViewController::reloadShownPlayersList(kit::View *wrapper)
{
    // Any wrapper other than the points one is taken to be the streak one.
    LeaderboardTabViewController *container = wrapper == viewWrapperLeaderboardTabViewPoints_ ? points_.get() : streak_.get();
    container->reloadCurrentActiveTable();
}

// ---- Switching

void LeaderboardViewController::onButtonPointsTap()
{
    if (isAnimationsRunning_)
        return;
    // The toggle stays disabled during the switch; the filter completions enable it again.
    buttonToggle_->setEnabled(false);
    QPointer<kit::View> wrapper = viewWrapperLeaderboardTabViewPoints_;
    // The new list is faded in and reloaded after the old one has gone. The wrapper is held by
    // QPointer because the completion runs later and the view may be deleted by then.
    animateLostFocusForCurrentActiveSortControlButtonWithCompletion([this, wrapper] {
        if (!wrapper)
            return;
        fadeInView(wrapper);
        points_->reloadCurrentActiveTable();
    });
    // Comes after the fade has been chosen and runs alongside it, so both filters change their
    // look together.
    setPointsFilterActive(true, true);
}

void LeaderboardViewController::onButtonStreakTap()
{
    if (isAnimationsRunning_)
        return;
    buttonToggle_->setEnabled(false);
    // From the first tap on, the streak list may load web data; the permission isn't withdrawn in
    // this class.
    streak_->setCanLoadWebData(true);
    QPointer<kit::View> wrapper = viewWrapperLeaderboardTabViewStreak_;
    animateLostFocusForCurrentActiveSortControlButtonWithCompletion([this, wrapper] {
        if (!wrapper)
            return;
        fadeInView(wrapper);
        streak_->reloadCurrentActiveTable();
    });
    setStreakFilterActive(true, true);
}

void LeaderboardViewController::onToggleButtonTap()
{
    if (isAnimationsRunning_)
        return;
    buttonToggle_->setEnabled(false);
    countryTop_->setCanLoadDataFromWeb(true);
    isAnimationsRunning_ = true;
    // The toggle flips in both directions here. The switch to countries doesn't flip it twice,
    // because isSortByCountryTop_ is still false when the current list is faded out.
    buttonToggle_->toggle();
    if (isSortByCountryTop_) {
        isSortByCountryTop_ = false;
        // Back to the players' leaderboard shown before the countries (points when none was).
        QPointer<kit::View> last = viewLastSorting_ ? viewLastSorting_ : viewWrapperLeaderboardTabViewPoints_;
        fadeOutView(viewWrapperLeaderboardTableViewCountryTop_, [this, last] {
            if (last)
                fadeInView(last);
        });
        // The filter look and sort flag follow the list being brought back, so the highlighted
        // button agrees with the wrapper that fades in.
        if (last == viewWrapperLeaderboardTabViewPoints_)
            setPointsFilterActive(true, true);
        else
            setStreakFilterActive(true, true);
        // Reloads at once, while that list is still hidden and the countries are fading out,
        // rather than after the fade as the filter buttons do.
        reloadShownPlayersList(last);
        return;
    }
    QPointer<kit::View> wrapper = viewWrapperLeaderboardTableViewCountryTop_;
    animateLostFocusForCurrentActiveSortControlButtonWithCompletion([this, wrapper] {
        if (!wrapper)
            return;
        fadeInView(wrapper);
        countryTop_->reloadTableData();
    });
    // Set after the current list has been chosen for fading. Set earlier, with neither filter
    // active, it would make that step flip the toggle back and fade out the countries.
    isSortByCountryTop_ = true;
}

// ---- Hooks (nothing while another tab is shown: the base check then catches up on selection)

void LeaderboardViewController::updateViewsAnimated(bool animated)
{
    if (!isSelected_)
        return;
    // An animated call ends after the base's work; the toggle's parts are refreshed on unanimated
    // calls.
    BaseViewController::updateViewsAnimated(animated);
    if (animated || !buttonToggle_)
        return;
    // A changed profile picture shows.
    buttonToggle_->updateToggleButtonPart(0);
    buttonToggle_->updateToggleButtonPart(1);
}

void LeaderboardViewController::updateTexts()
{
    if (!isSelected_)
        return;
    BaseViewController::updateTexts();
    KVXUtilities::transitionWithLocalizedText(labelTitle_, QStringLiteral("SLIDE_LEADERBOARD"));
    KVXUtilities::transitionWithLocalizedText(labelTextPoints_, QStringLiteral("INTRO_5_SUBTITLE_POINTS"));
    KVXUtilities::transitionWithLocalizedText(labelTextStreak_, QStringLiteral("SLIDE_STREAK_DESC"));
    // Hidden lists are reloaded too, so all three pick up the new language.
    points_->reloadCurrentActiveTable();
    streak_->reloadCurrentActiveTable();
    countryTop_->reloadTableData();
    // qobject_cast gives null when there is no main controller or it is of another type, and the
    // call is then skipped.
    if (auto *home = qobject_cast<BaseViewController *>(mainViewController_))
        home->updateTexts();
}

void LeaderboardViewController::updateProgress()
{
    if (!isSelected_)
        return;
    BaseViewController::updateProgress();
    // Both player containers update their views, but of the lists just the current one is
    // reloaded. The last branch covers streak and also the case where no flag is set.
    points_->updateViewsAnimated(false);
    streak_->updateViewsAnimated(false);
    if (isSortByPoints_) {
        points_->reloadCurrentActiveTable();
    } else if (isSortByCountryTop_) {
        countryTop_->reloadTableData();
        countryTop_->updateTexts();
    } else {
        streak_->reloadCurrentActiveTable();
    }

    const std::optional<LanguageInfo> language = Util::getInfoForTargetLanguage();
    // The animation block captures the view pointer and the image by value, so it does not reach
    // back into this object. The flag is looked up anew because the target language may have
    // changed.
    kit::ImageView *flag = imageViewTargetFlag_;
    const kit::Image image = language ? kit::Image::named(language->countryFlagImageName) : kit::Image();
    IOUtilities::transitionWithAnimations(flag, [flag, image] { flag->setImage(image); });

    UserManager &manager = UserManager::sharedManager();
    IOUtilities::transitionWithText(labelNumberPoints_, MultiLang::localizedNumber(manager.getScore()));
    IOUtilities::transitionWithText(labelNumberStreak_, MultiLang::localizedNumber(manager.getCurrentStreak()));
    // The level, the bar and the two numbers above come from the same manager in one pass, so they
    // show the same state of the user's progress.
    viewLeaderboardXP_->setLevelText(MultiLang::localizedNumber(manager.getLevel()));
    viewLeaderboardXP_->setProgress(
        LeaderboardXPProgressView::progressFraction(manager.getScore(), manager.getCurrentLevelScore(), manager.getNextLevelScore()), 0.6, 0.1);
}
