#pragma once

#include "shell/HomeScreen.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"
#include "shell/TabBarButtonView.h"

#include "server/ResourcesDownloader.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/screens/TabBarDelegate.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/services/UserActivity.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class ActivityIndicatorView;
class AlertView;
class Button;
class ImageView;
class Label;
class PageControl;
class ProgressView;
class ScrollView;
class TabBar;
class TabBarItem;
class Image;
class View;
} // namespace kit
class ABTestingManager;
class CategoryLessonViewController;
class LeaderboardViewController;
class LessonsProgressViewController;
class MainScreenCategoryAnimator;
class PeriodicLessonViewController;
class QuickLanguageSelectViewController;
class StatisticsProfileViewController;
class TabBarButton;

// The home screen: the window's root for a returning learner and the root of the app's tab bar.
// A canvas six screens wide holds a pin per category of the course with its name and completion,
// the periodic-lesson pin and the chatbot pin; over it the target language's flag, the page
// control, two arrows and the tab bar with its four tabs. The pins open the category screens (after
// downloading a category's resources), the periodic-lesson popup and the chatbots; the shell's
// shortcuts and links land on the entry points. Main thread only.
class MainViewController : public SuperViewController,
                           public HomeScreen,
                           public TabBarButtonView,
                           public PresentedViewControllerDelegate,
                           public ResourcesDownloaderDelegate,
                           public kit::ScrollViewDelegate,
                           public kit::TabBarDelegate,
                           public kit::ViewControllerTransitioningDelegate
{
    Q_OBJECT
public:
    // A category record: "index" (100 + position), "category_id", "name".
    using CategoryRecord = QMap<QString, QString>;

    // View tags.
    static constexpr int kPinTagBase = 100;
    static constexpr int kCompletionTagBase = 250;
    static constexpr int kNameTagBase = 300;
    static constexpr int kIndicatorTagBase = 400;
    static constexpr int kPeriodicIndicatorTag = 399;
    static constexpr int kPeriodicLabelTag = 98;
    static constexpr int kChatBotTitleTag = 2;
    static constexpr int kHandTargetTag = 123;
    static constexpr int kNumberOfPages = 6;
    static constexpr double kFadeDuration = 0.3;

    MainViewController();
    ~MainViewController() override;

    kit::ViewController::Ptr viewControllerPtr() override { return shared_from_this(); }

    // ---- Set by the shell before the view loads; one-shot, cleared by the update that acts on them.
    bool openPeriodicLessonPopup() const { return openPeriodicLessonPopup_; }
    void setOpenPeriodicLessonPopup(bool open) override { openPeriodicLessonPopup_ = open; }
    bool isFromLastPlayedCategoryShortcutItem() const { return fromLastPlayedCategory_; }
    void setIsFromLastPlayedCategoryShortcutItem(bool fromShortcut) override { fromLastPlayedCategory_ = fromShortcut; }

    // ---- Screen hooks (build, pins, updates).
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void updateViewsAnimated(bool animated) override;
    void updateTexts() override;
    void updateProgress() override;
    // No memory warnings reach a desktop app; tests call it.
    void didReceiveMemoryWarning() override;

    void loadCategories();
    void addPinControls();
    void addPeriodicLessonPin();
    void addChatBotPin();
    void setMotionEffect(kit::View *container, kit::View *pin);
    void updatePeriodicLessonPinDay();
    void updateLabels();
    void updatePinsCompletion();
    bool shouldShowChatBotPin() const;
    void updateChatBotPinState();
    void loadUserActivity();

    // ---- Paging, swing and arrows.
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool decelerate) override;
    // The end of an animated scroll (arrows, page control) is a rest too.
    void scrollViewDidEndScrollingAnimation(kit::ScrollView *scrollView) override;
    void pageControlValueDidChange();
    void onLeftArrowTap();
    void onRightArrowTap();
    void updateNavigatingArrows();
    kit::Button *scrollToPinButton(kit::Button *pin);
    // The category's pin, or null (then the canvas shows the first page).
    kit::Button *scrollToCategoryWithId(int categoryId);

    // ---- Pin taps, downloads, tabs and links.
    // `sender`: a category pin, or the name label a tap landed on.
    void onPinTap(kit::View *sender);
    void presentCategoryLessonViewController(const std::shared_ptr<CategoryLessonViewController> &controller,
                                             kit::ActivityIndicatorView *indicator);
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
    animationControllerForPresented(kit::ViewController *presented, kit::ViewController *presenting,
                                    kit::ViewController *source) override;
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForDismissed(kit::ViewController *dismissed) override;
    kit::View *getTappedPin() const;
    void createResourcesDownloadProgressAlert();
    void resourcesDownloadCancelledForCategory(int categoryId) override;
    void onPeriodicLessonPinTap();
    void openPeriodicLessonViewController();
    void showPeriodicLessonPopup();
    void onPeriodicLessonPinClosed() override;
    void stopPeriodicLessonPinLoadingIndicator() override;
    void onChatBotPinTap();
    void didSelectItem(kit::TabBar *tabBar, kit::TabBarItem *item) override;
    void tabBarViewDidAppear() override;
    bool discardViewController(kit::ViewController *controller);
    void onChooseLanguageTap();
    void viewWillDismissWithState(qint32 state) override;

    // The home tab is shown and nothing opened from a pin is over it; the entry points answer
    // false and do nothing otherwise.
    bool isPresented() const override { return isPresented_; }
    bool openCategoryWithId(qint64 categoryId) override;
    // 0 daily, 1 weekly.
    bool openPeriodicLessonWithType(int type) override;
    bool openChatBots() override;
    // 0 categories, 1 lessons, 2 statistics and profile, 3 leaderboard.
    bool selectTabBarButtonWithStyle(int style) override;

    // TabBarButtonView: the categories tab is the selected one.
    bool isSelected() const override { return isSelected_; }
    void setIsSelected(bool selected) override { isSelected_ = selected; }

    // ---- Read by other screens and tests.
    const QList<CategoryRecord> &categoryList() const { return categoryList_; }
    std::optional<CategoryRecord> selectedCategory() const { return selCategory_; }
    kit::ScrollView *scrollLayout() const { return scrollLayout_; }
    kit::PageControl *pageController() const { return pageController_; }
    kit::TabBar *tabBar() const { return tabBar_; }
    TabBarButton *tabBarItem(int style) const;
    TabBarButton *lastSelectedTabBarButton() const { return lastSelectedTabBarButton_; }
    kit::View *viewContentWrapper() const { return viewContentWrapper_; }
    kit::ImageView *imageLeftArrow() const { return imageLeftArrow_; }
    kit::ImageView *imageRightArrow() const { return imageRightArrow_; }
    float lastOffset() const { return lastOffset_; }
    QList<double> lastAngles() const { return lastAngles_; }
    kit::View *tutorialHand() const { return tutorialHand_; }
    kit::View *viewChooseLanguageButton() const { return viewChooseLanguageButton_; }
    kit::ImageView *imageViewTargetFlag() const { return imageViewTargetFlag_; }
    kit::Button *buttonPeriodicLessonPin() const { return buttonPeriodicLessonPin_; }
    kit::Label *labelPeriodicLessonDayString() const { return labelPeriodicLessonDayString_; }
    kit::Label *labelPeriodicLessonDayNumber() const { return labelPeriodicLessonDayNumber_; }
    kit::View *viewChatBotPin() const { return viewChatBotPin_; }
    kit::Button *buttonChatBotPin() const { return buttonChatBotPin_; }
    kit::ActivityIndicatorView *activityIndicatorViewChatBot() const { return activityIndicatorViewChatBot_; }
    kit::View *chatBotDotView() const { return chatBotDotView_; }
    kit::Label *chatBotTitleLabel() const { return chatBotTitleLabel_; }
    kit::Button *lastPlayedCategoryPinButton() const { return lastPlayedCategoryPinButton_; }
    kit::ImageView *imageViewTabBarScreenshot() const { return imageViewTabBarScreenshot_; }
    kit::AlertView *progressAlert() const { return progressAlert_.get(); }
    kit::ProgressView *progressBar() const { return progressBar_; }
    kit::Label *progressViewLabel() const { return progressViewLabel_; }
    ResourcesDownloader *resourcesDownloader() const { return resourcesDownloader_.get(); }
    PeriodicLessonViewController *periodicLessonViewController() const { return periodicLessonViewController_.get(); }
    LessonsProgressViewController *lessonsProgressViewController() const { return lessonsProgressViewController_.get(); }
    StatisticsProfileViewController *statisticsProfileViewController() const { return statisticsProfileViewController_.get(); }
    LeaderboardViewController *leaderboardViewController() const { return leaderboardViewController_.get(); }
    QuickLanguageSelectViewController *quickLanguageSelectViewController() const { return quickLanguageSelectViewController_.get(); }
    MainScreenCategoryAnimator *categoryAnimator() const { return categoryAnimator_.get(); }
    const kit::DateFormatter &dateFormatter() const { return dateFormatter_; }

    // ---- Build and pins: read by tests.
    // The activity the screen advertised last (loadUserActivity).
    const std::optional<kit::UserActivity> &userActivity() const { return userActivity_; }
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    // The swing animation's duration: short, since every scroll event starts a new one.
    static constexpr double kSwingDuration = 0.1;

private:
    // The per-device layout: canvas, pins, flag, page control, arrows, tab bar.
    void buildLayout(kit::View *root);

    // ---- Build and pins.
    bool shouldShowTutorialHand() const;
    void addTutorialHandIfNeeded();
    kit::Image targetFlagImage() const;
    kit::ImageView *imageViewBackground_ = nullptr;
    std::optional<kit::UserActivity> userActivity_;
    // ---- Paging and swing.
    // Rotates the canvas's pins (its direct subviews but image views, labels and the hand).
    void swingPins(double angle);

    // Views; owned by the view tree.
    kit::ScrollView *scrollLayout_ = nullptr;
    kit::PageControl *pageController_ = nullptr;
    kit::TabBar *tabBar_ = nullptr;
    TabBarButton *tabBarItemCategories_ = nullptr;
    TabBarButton *tabBarItemLessons_ = nullptr;
    TabBarButton *tabBarItemProfile_ = nullptr;
    TabBarButton *tabBarItemLeaderboard_ = nullptr;
    TabBarButton *lastSelectedTabBarButton_ = nullptr;
    kit::View *viewContentWrapper_ = nullptr;
    kit::ImageView *imageLeftArrow_ = nullptr;
    kit::ImageView *imageRightArrow_ = nullptr;
    QPointer<kit::View> tutorialHand_;
    kit::View *viewChooseLanguageButton_ = nullptr;
    kit::ImageView *imageViewTargetFlag_ = nullptr;
    kit::Button *buttonPeriodicLessonPin_ = nullptr;
    kit::Label *labelPeriodicLessonDayString_ = nullptr;
    kit::Label *labelPeriodicLessonDayNumber_ = nullptr;
    kit::View *viewChatBotPin_ = nullptr;
    kit::Button *buttonChatBotPin_ = nullptr;
    kit::ActivityIndicatorView *activityIndicatorViewChatBot_ = nullptr;
    kit::View *chatBotDotView_ = nullptr;
    kit::Label *chatBotTitleLabel_ = nullptr;
    kit::Button *lastPlayedCategoryPinButton_ = nullptr;
    kit::ImageView *imageViewTabBarScreenshot_ = nullptr;
    kit::ProgressView *progressBar_ = nullptr;
    kit::Label *progressViewLabel_ = nullptr;
    std::shared_ptr<kit::AlertView> progressAlert_;

    // State.
    QList<CategoryRecord> categoryList_;
    std::optional<CategoryRecord> selCategory_;
    float lastOffset_ = 0;
    QList<double> lastAngles_{0, 0};
    bool isSelected_ = false;
    bool isPresented_ = false;
    bool openPeriodicLessonPopup_ = false;
    bool fromLastPlayedCategory_ = false;

    // Services and screens.
    kit::DateFormatter dateFormatter_;
    std::unique_ptr<ResourcesDownloader> resourcesDownloader_;
    std::shared_ptr<MainScreenCategoryAnimator> categoryAnimator_;
    ABTestingManager *abTestingManager_ = nullptr;
    std::shared_ptr<PeriodicLessonViewController> periodicLessonViewController_;
    std::shared_ptr<LessonsProgressViewController> lessonsProgressViewController_;
    std::shared_ptr<StatisticsProfileViewController> statisticsProfileViewController_;
    std::shared_ptr<LeaderboardViewController> leaderboardViewController_;
    std::shared_ptr<QuickLanguageSelectViewController> quickLanguageSelectViewController_;

    // ---- Pin taps, downloads, tabs and links (MainViewControllerNavigation.cpp).
    // From the constructor: the reminder opened the app.
    void observeLocalNotifications();
    // A view of the home content by tag, then of the whole home view; null when none.
    kit::View *homeViewWithTag(int tag) const;
    kit::ActivityIndicatorView *activityIndicatorWithTag(int tag) const;
    // The category records as analytics reports list them.
    QVariantList categoryListForReport() const;
    // A category screen set up by `setUp` (before its view loads), framed over the home view, with
    // the home screen as its delegate and transitioning delegate.
    std::shared_ptr<CategoryLessonViewController> makeCategoryScreen(const std::function<void(CategoryLessonViewController &)> &setUp);
    // The popup's view over the home view, the tab bar replaced by a still picture of it.
    void layPeriodicLessonPopupOver();
    // By button style; the categories tab is the home screen itself. Null when not made yet.
    kit::ViewController *tabScreen(int style);
    TabBarButtonView *tabScreenProtocol(int style);
    kit::View *tabContentView(int style);
    // Made on first use, its view hidden below the home content.
    kit::ViewController *makeTabScreen(int style);
    // The chatbot pin, not a category pin, opened the screen being presented.
    bool chatBotPinTapped_ = false;
};
