#pragma once

// What the user manager reads and records of the running first-run flow. The screens that run it
// keep this state (the controller manager implements it, above this library); the composition
// root hands it to UserManager::setControllerManager.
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
};
