#pragma once

// Screens standing in for the app's real ones in the shell tests: a root that records the
// controller manager's hooks, a plain presented screen, and screens of the classes unwinding keeps.
#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "shell/ChangesScreen.h"
#include "shell/ControllerManager.h"
#include "shell/ResetsViews.h"

#include <QStringList>

namespace standin {

// A plain screen with a name, for reading lists of screens.
class Screen : public kit::ViewController
{
    Q_OBJECT
public:
    explicit Screen(const QString &name) { setTitle(name); }
};

// Records resetViews / onChangeScreen with the names of the screens still registered at that time
// and the lesson flags the manager had set.
class RootScreen : public Screen, public ResetsViews, public ChangesScreen
{
    Q_OBJECT
public:
    using Screen::Screen;
    void resetViews() override { hooks << QStringLiteral("reset:") + registered(); }
    void onChangeScreen() override
    {
        const ControllerManager &m = ControllerManager::sharedManager();
        hooks << QStringLiteral("change:%1%2").arg(m.isIntro() ? "intro" : "").arg(m.isTutorialIntro() ? "tutorial" : "");
    }
    static QString registered()
    {
        QStringList names;
        for (const auto &c : ControllerManager::sharedManager().controllers())
            names << c->title();
        return names.join(QLatin1Char(','));
    }
    QStringList hooks;
};

// A screen that answers resetViews and counts the calls.
class ResettingScreen : public Screen, public ResetsViews
{
    Q_OBJECT
public:
    using Screen::Screen;
    void resetViews() override { ++resets; }
    int resets = 0;
};

class CategoryLessonViewController : public Screen
{
    Q_OBJECT
public:
    using Screen::Screen;
};

class MainViewController : public Screen
{
    Q_OBJECT
public:
    using Screen::Screen;
};

} // namespace standin
