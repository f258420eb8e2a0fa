#include "shell/onboarding/TutorialIntroViewController.h"

TutorialIntroViewController::TutorialIntroViewController() = default;
TutorialIntroViewController::~TutorialIntroViewController() = default;
