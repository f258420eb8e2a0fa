#include "shell/ControllerManager.h"

#include "progress/LearningUnitLog.h"
#include "shell/ChangesScreen.h"
#include "shell/ResetsViews.h"

#include "kit/screens/Application.h"

#include <QByteArrayList>
#include <QMetaObject>
#include <QStringList>
#include <algorithm>

namespace {

QString describe(const kit::ViewController *controller)
{
    if (!controller)
        return QStringLiteral("(null)");
    return QStringLiteral("<%1: 0x%2>")
        .arg(QString::fromLatin1(controller->metaObject()->className()))
        .arg(quintptr(controller), 0, 16);
}

// The list as the log has always shown it: one screen a line between parentheses.
QString describe(const std::vector<kit::ViewController::Ptr> &controllers)
{
    QStringList lines;
    for (const kit::ViewController::Ptr &controller : controllers)
        lines << QStringLiteral("    ") + describe(controller.get());
    if (lines.isEmpty())
        return QStringLiteral("(\n)");
    return QStringLiteral("(\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

} // namespace

ControllerManager &ControllerManager::sharedManager()
{
    // A function-local static is created exactly once even under concurrent first calls.
    static ControllerManager manager;
    return manager;
}

void ControllerManager::addController(const kit::ViewController::Ptr &controller)
{
    if (!controller)
        return;
    if (std::find(controllers_.begin(), controllers_.end(), controller) == controllers_.end())
        controllers_.push_back(controller);
    if (auto *resetting = dynamic_cast<ResetsViews *>(controller.get()))
        resetting->resetViews();
}

bool ControllerManager::isKeptOnUnwinding(const kit::ViewController &controller)
{
    static const QByteArrayList kept = {"MainViewController", "CategoryLessonViewController", "StartChooseLangViewController"};
    for (const QMetaObject *meta = controller.metaObject(); meta; meta = meta->superClass()) {
        QByteArray name(meta->className());
        const qsizetype scope = name.lastIndexOf("::");
        if (scope >= 0)
            name = name.mid(scope + 2);
        if (kept.contains(name))
            return true;
    }
    return false;
}

void ControllerManager::dismissPresented(kit::ViewController *presenter)
{
    pendingDismissals_.push_back(presenter);
    dismissPending();
}

void ControllerManager::dismissPending()
{
    while (!pendingDismissals_.empty()) {
        if (kit::ViewController::isTransitionRunning()) {
            // Ours or any other screen's: kit would refuse the dismissal now, so it waits for the
            // end of whatever runs (one wait at a time; the manager lives as long as the app).
            if (!waitingForTransitions_) {
                waitingForTransitions_ = true;
                kit::ViewController::afterTransitions([this] {
                    waitingForTransitions_ = false;
                    dismissPending();
                });
            }
            return;
        }
        // A presenter whose screen has already gone (closed together with one below it) is skipped.
        const QPointer<kit::ViewController> presenter = pendingDismissals_.front();
        pendingDismissals_.pop_front();
        if (presenter && presenter->presentedViewController())
            presenter->dismissViewController(true);
    }
}

void ControllerManager::lessonEnds()
{
    if (lessonReadsMark_)
        ZivSQLiteHelper::dropContentCachedSince(*lessonReadsMark_);
    lessonReadsMark_.reset();
    // Its screens go, registered here or not (a lesson's pages never are): what they held goes
    // back to the system once they are deleted.
    kit::Application::shared().releaseFreedMemorySoon();
}

void ControllerManager::resetControllers()
{
    lessonEnds();
    controllers_.clear();
}

void ControllerManager::removeControllers()
{
    lessonEnds();
    // Each pass removes every other entry of the list as it stood (removing shifts the rest down
    // under the moving index); the passes repeat until the list is empty. Screens the lesson flow
    // relies on hear the root's hooks once per pass, so the pass structure stays as it is.
    for (;;) {
        qInfo("number of screens: %d", int(controllers_.size()));
        qInfo("ControllerManager removeControllers: %s", qUtf8Printable(describe(controllers_)));
        if (controllers_.empty())
            return;

        for (size_t index = 0; index < controllers_.size(); ++index) {
            const kit::ViewController::Ptr entry = controllers_[index];
            if (!isKeptOnUnwinding(*entry)) {
                // A screen no longer presented (closed with one below it) has no presenter left:
                // nothing to do for it.
                if (kit::ViewController *presenter = entry->presentingViewController())
                    dismissPresented(presenter);
            }
            controllers_.erase(controllers_.begin() + std::ptrdiff_t(index));
        }

        const kit::ViewController::Ptr root = root_;
        if (auto *resetting = dynamic_cast<ResetsViews *>(root.get()))
            resetting->resetViews();
        qInfo("currentController: %s", qUtf8Printable(describe(root.get())));
        if (auto *changing = dynamic_cast<ChangesScreen *>(root.get())) {
            setIsIntro(false);
            setIsTutorialIntro(false);
            changing->onChangeScreen();
        }
    }
}

QVariantList &ControllerManager::stack(const QString &key)
{
    return key == QLatin1String("P") ? stackP_ : stackQ_;
}

void ControllerManager::addToStack(const QString &key, const QVariant &object)
{
    stack(key).append(object);
}

void ControllerManager::removeAllObjectsFromStack(const QString &key)
{
    stack(key).clear();
}

bool ControllerManager::checkForObject(const QVariant &object, const QString &key) const
{
    return getStack(key).contains(object);
}

QVariantList ControllerManager::getStack(const QString &key) const
{
    return key == QLatin1String("P") ? stackP_ : stackQ_;
}

void ControllerManager::resetForTesting()
{
    root_.reset();
    controllers_.clear();
    pendingDismissals_.clear();
    waitingForTransitions_ = false;
    lessonReadsMark_.reset();
    stackP_.clear();
    stackQ_.clear();
    currentLearningUnitLog_.reset();
    introABTestActive_ = false;
    currentABCounterStep_ = 0;
    intro_ = false;
    tutorialIntro_ = false;
    tutorialIntroSkipped_ = false;
    lesson_ = LessonState();
}

void ControllerManager::addTimeSpentToCurrentLog(double seconds)
{
    if (!currentLearningUnitLog_)
        return;
    currentLearningUnitLog_->setTimeSpent(currentLearningUnitLog_->timeSpent() + seconds);
    currentLearningUnitLog_->saveObject();
}
