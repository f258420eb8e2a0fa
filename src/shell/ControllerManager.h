#pragma once

#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "server/FirstRunState.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <deque>
#include <memory>
#include <vector>

class LearningUnitLog;

// The app's one list of the screens presented during a lesson flow and the way back to the root
// screen, plus the small shared state of the running unit and of the onboarding A/B test.
// The running lesson's own state and the choice of exercise screens are added by the lesson engine.
//
// Screens hear the manager through ResetsViews and ChangesScreen. The home screen, the category
// screen and the first-run screen are recognised by class name (QObject::inherits), so they must
// declare Q_OBJECT; unwinding never dismisses them. Main thread only, except sharedManager().
class ControllerManager : public FirstRunState
{
public:
    static ControllerManager &sharedManager();

    ControllerManager(const ControllerManager &) = delete;
    ControllerManager &operator=(const ControllerManager &) = delete;

    // The screen unwinding returns to; nullptr for none.
    kit::ViewController *rootViewController() const { return root_.get(); }
    void setRootViewController(const kit::ViewController::Ptr &controller) { root_ = controller; }

    // Registers the screen once (a second call keeps the one entry) and then, every time, sends it
    // resetViews when it has that hook.
    void addController(const kit::ViewController::Ptr &controller);
    // Dismisses every registered screen (with what it presented) and empties the list, in passes
    // that each handle every other entry; the root hears its hooks after each pass.
    void removeControllers();
    // Forgets the list without dismissing anything.
    void resetControllers() { controllers_.clear(); }
    const std::vector<kit::ViewController::Ptr> &controllers() const { return controllers_; }

    // Occurrence stacks: "P" selects the stack of exercise kind P, every other key the stack of Q.
    void addToStack(const QString &key, const QVariant &object);
    void removeAllObjectsFromStack(const QString &key);
    bool checkForObject(const QVariant &object, const QString &key) const;
    QVariantList getStack(const QString &key) const;

    std::shared_ptr<LearningUnitLog> currentLearningUnitLog() const override { return currentLearningUnitLog_; }
    void setCurrentLearningUnitLog(std::shared_ptr<LearningUnitLog> log) { currentLearningUnitLog_ = std::move(log); }
    bool isIntroABTestActive() const override { return introABTestActive_; }
    void setIsIntroABTestActive(bool active) override { introABTestActive_ = active; }
    int currentABCounterStep() const { return currentABCounterStep_; }
    void setCurrentABCounterStep(int step) override { currentABCounterStep_ = step; }

    // Lesson-state flags that unwinding clears: the onboarding intro is on screen, the tutorial
    // lesson runs.
    bool isIntro() const override { return intro_; }
    void setIsIntro(bool intro) { intro_ = intro; }
    bool isTutorialIntro() const override { return tutorialIntro_; }
    void setIsTutorialIntro(bool tutorial) { tutorialIntro_ = tutorial; }
    // The learner skipped the first-run tutorial lesson.
    bool isTutorialIntroSkipped() const override { return tutorialIntroSkipped_; }
    void setIsTutorialIntroSkipped(bool skipped) { tutorialIntroSkipped_ = skipped; }

    // The running lesson is a daily or weekly lesson.
    bool isPeriodicLesson() const { return periodicLesson_; }
    void setIsPeriodicLesson(bool periodic) { periodicLesson_ = periodic; }

    // Back to the state at creation (tests start from a fresh manager).
    void resetForTesting();

private:
    ControllerManager() = default;
    static bool isKeptOnUnwinding(const kit::ViewController &controller);
    // Dismissals wait for any transition running before them (kit refuses overlapping ones).
    void dismissPresented(kit::ViewController *presenter);
    void dismissPending();
    QVariantList &stack(const QString &key);

    kit::ViewController::Ptr root_;
    std::vector<kit::ViewController::Ptr> controllers_;
    std::deque<QPointer<kit::ViewController>> pendingDismissals_;
    bool waitingForTransitions_ = false;
    QVariantList stackP_;
    QVariantList stackQ_;
    std::shared_ptr<LearningUnitLog> currentLearningUnitLog_;
    bool introABTestActive_ = false;
    int currentABCounterStep_ = 0;
    bool intro_ = false;
    bool tutorialIntro_ = false;
    bool tutorialIntroSkipped_ = false;
    bool periodicLesson_ = false;
};
