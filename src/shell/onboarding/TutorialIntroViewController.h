#pragma once

#include "lesson/MainLessonViewController.h"

// The scripted first lesson of the onboarding: a recorded conversation and four exercises side by
// side on one strip, moved by code in eased slides while their elements morph into each other.
// Main thread only.
class TutorialIntroViewController : public MainLessonViewController
{
    Q_OBJECT
public:
    TutorialIntroViewController();
    ~TutorialIntroViewController() override;
};
