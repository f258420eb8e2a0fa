#pragma once

#include <memory>

class LearningUnitLog;

// What the user manager reads and records of the running screens: the first-run flow and the
// learning unit in progress. The screens keep this state (the controller manager implements it,
// above this library); the composition root hands it to UserManager::setControllerManager.
class FirstRunState
{
public:
    virtual ~FirstRunState() = default;

    // The onboarding intro is on screen.
    virtual bool isIntro() const = 0;
    // The first-run tutorial lesson runs.
    virtual bool isTutorialIntro() const = 0;
    // The learner skipped the tutorial lesson.
    virtual bool isTutorialIntroSkipped() const = 0;
    // The intro variant of the onboarding A/B test is on.
    virtual bool isIntroABTestActive() const = 0;
    virtual void setIsIntroABTestActive(bool active) = 0;
    // The last first-run step reported.
    virtual void setCurrentABCounterStep(int step) = 0;
    // The log of the learning unit in progress (saved, still being filled), or null.
    virtual std::shared_ptr<LearningUnitLog> currentLearningUnitLog() const = 0;
};
