#include "chatbot/ChatBotViewController.h"

#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"
#include "toolkit/views/CategoryLessonAnimator.h"

ChatBotViewController::ChatBotViewController() = default;

ChatBotViewController::~ChatBotViewController() = default;

void ChatBotViewController::loadData() {}

void ChatBotViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
}

void ChatBotViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
ChatBotViewController::animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *)
{
    return nullptr;
}
