#include "home/MainViewController.h"

#include "home/CategoryLessonViewController.h"
#include "home/MainScreenCategoryAnimator.h"

// ---- Pin taps, downloads, tabs and links (to be written).

void MainViewController::didReceiveMemoryWarning() { SuperViewController::didReceiveMemoryWarning(); }
void MainViewController::onPinTap(kit::View *) {}
void MainViewController::presentCategoryLessonViewController(const std::shared_ptr<CategoryLessonViewController> &,
                                                             kit::ActivityIndicatorView *)
{
}
std::shared_ptr<kit::ViewControllerAnimatedTransitioning> MainViewController::animationControllerForPresented(kit::ViewController *,
                                                                                                              kit::ViewController *,
                                                                                                              kit::ViewController *)
{
    return categoryAnimator_;
}
std::shared_ptr<kit::ViewControllerAnimatedTransitioning> MainViewController::animationControllerForDismissed(kit::ViewController *)
{
    return categoryAnimator_;
}
kit::View *MainViewController::getTappedPin() const { return nullptr; }
void MainViewController::createResourcesDownloadProgressAlert() {}
void MainViewController::resourcesDownloadCancelledForCategory(int) {}
void MainViewController::onPeriodicLessonPinTap() {}
void MainViewController::openPeriodicLessonViewController() {}
void MainViewController::showPeriodicLessonPopup() {}
void MainViewController::onPeriodicLessonPinClosed() {}
void MainViewController::stopPeriodicLessonPinLoadingIndicator() {}
void MainViewController::onChatBotPinTap() {}
void MainViewController::didSelectItem(kit::TabBar *, kit::TabBarItem *) {}
void MainViewController::tabBarViewDidAppear() {}
bool MainViewController::discardViewController(kit::ViewController *) { return false; }
void MainViewController::onChooseLanguageTap() {}
void MainViewController::viewWillDismissWithState(qint32) {}
bool MainViewController::openCategoryWithId(qint64) { return isPresented_; }
bool MainViewController::openPeriodicLessonWithType(int) { return isPresented_; }
bool MainViewController::openChatBots() { return isPresented_; }
bool MainViewController::selectTabBarButtonWithStyle(int) { return isPresented_; }
