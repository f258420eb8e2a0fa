#include "home/MainViewController.h"

#include "home/MainScreenCategoryAnimator.h"
#include "periodic/PeriodicLessonViewController.h"
#include "home/LessonsProgressViewController.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "shell/PlaceholderView.h"
#include "shell/TabBarButton.h"

#include "kit/foundation/Device.h"

// ---- Build and pins (to be written).

MainViewController::MainViewController()
    : resourcesDownloader_(std::make_unique<ResourcesDownloader>()), categoryAnimator_(std::make_shared<MainScreenCategoryAnimator>())
{
    resourcesDownloader_->setDelegate(this);
    observeLocalNotifications();
}

MainViewController::~MainViewController()
{
    if (resourcesDownloader_)
        resourcesDownloader_->setDelegate(nullptr);
}

void MainViewController::loadView() { setView(new PlaceholderView(QRectF(QPointF(), kit::Device::screenSize()))); }
void MainViewController::buildLayout(kit::View *) {}
void MainViewController::viewDidLoad() { SuperViewController::viewDidLoad(); }
void MainViewController::viewWillAppear(bool animated) { SuperViewController::viewWillAppear(animated); }
void MainViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    isSelected_ = true;
    isPresented_ = true;
}
void MainViewController::updateViewsAnimated(bool animated) { SuperViewController::updateViewsAnimated(animated); }
void MainViewController::updateTexts() { SuperViewController::updateTexts(); }
void MainViewController::updateProgress() { SuperViewController::updateProgress(); }
void MainViewController::loadCategories() {}
void MainViewController::addPinControls() {}
void MainViewController::addPeriodicLessonPin() {}
void MainViewController::addChatBotPin() {}
void MainViewController::setMotionEffect(kit::View *, kit::View *) {}
void MainViewController::updatePeriodicLessonPinDay() {}
void MainViewController::updateLabels() {}
void MainViewController::updatePinsCompletion() {}
bool MainViewController::shouldShowChatBotPin() const { return false; }
void MainViewController::updateChatBotPinState() {}
void MainViewController::loadUserActivity() {}
TabBarButton *MainViewController::tabBarItem(int) const { return nullptr; }
