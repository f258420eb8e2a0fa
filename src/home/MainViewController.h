#pragma once

#include "shell/HomeScreen.h"
#include "shell/SuperViewController.h"

#include <optional>

// The home screen: the window's root for a returning learner, with the tab bar and the pins of the
// categories, the periodic lesson and the chatbots. Until those are built it shows the platform
// layer's scene and keeps what incoming links and the start-up asked of it. Main thread only.
class MainViewController : public SuperViewController, public HomeScreen
{
    Q_OBJECT
public:
    MainViewController();

    void loadView() override;

    kit::ViewController::Ptr viewControllerPtr() override { return shared_from_this(); }

    bool openPeriodicLessonPopup() const { return openPeriodicLessonPopup_; }
    void setOpenPeriodicLessonPopup(bool open) override { openPeriodicLessonPopup_ = open; }
    bool isFromLastPlayedCategoryShortcutItem() const { return fromLastPlayedCategory_; }
    void setIsFromLastPlayedCategoryShortcutItem(bool fromShortcut) override { fromLastPlayedCategory_ = fromShortcut; }

    // On screen with nothing presented over it.
    bool isPresented() const override;
    bool openCategoryWithId(qint64 categoryId) override;
    bool openPeriodicLessonWithType(int type) override;
    bool openChatBots() override;
    bool selectTabBarButtonWithStyle(int style) override;

    // What was opened last through those operations: the category, the periodic lesson's type, the
    // chatbots, the tab (none yet when unset).
    std::optional<qint64> openedCategoryId() const { return openedCategoryId_; }
    std::optional<int> openedPeriodicLessonType() const { return openedPeriodicLessonType_; }
    bool chatBotsOpened() const { return chatBotsOpened_; }
    int selectedTabStyle() const { return selectedTabStyle_; }

private:
    bool openPeriodicLessonPopup_ = false;
    bool fromLastPlayedCategory_ = false;
    std::optional<qint64> openedCategoryId_;
    std::optional<int> openedPeriodicLessonType_;
    bool chatBotsOpened_ = false;
    int selectedTabStyle_ = 0;
};
