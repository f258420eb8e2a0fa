#include "home/MainViewController.h"

#include "shell/PlaceholderView.h"

#include "kit/foundation/Device.h"
#include "kit/views/Window.h"

MainViewController::MainViewController() = default;

void MainViewController::loadView() { setView(new PlaceholderView(QRectF(QPointF(), kit::Device::screenSize()))); }

bool MainViewController::isPresented() const
{
    const kit::View *view = viewIfLoaded();
    const kit::Window *window = view ? view->window() : nullptr;
    if (!window || presentedViewController())
        return false;
    // Nothing presented over the window's root (a lesson, a form) either.
    const kit::ViewController *root = window->rootViewController();
    return !root || !root->presentedViewController();
}

bool MainViewController::openCategoryWithId(qint64 categoryId)
{
    if (!isPresented())
        return false;
    openedCategoryId_ = categoryId;
    return true;
}

bool MainViewController::openPeriodicLessonWithType(int type)
{
    if (!isPresented())
        return false;
    openedPeriodicLessonType_ = type;
    return true;
}

bool MainViewController::openChatBots()
{
    if (!isPresented())
        return false;
    chatBotsOpened_ = true;
    return true;
}

bool MainViewController::selectTabBarButtonWithStyle(int style)
{
    if (!isPresented())
        return false;
    selectedTabStyle_ = style;
    return true;
}
