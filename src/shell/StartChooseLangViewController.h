#pragma once

#include "shell/SuperViewController.h"

// The first-run screen: the window's root for a new learner, where the learner chooses the
// languages before the intro and the tutorial lesson. Until that flow is built it shows the
// platform layer's scene. Main thread only.
class StartChooseLangViewController : public SuperViewController
{
    Q_OBJECT
public:
    StartChooseLangViewController();

    // After a sign-out: the tutorial marked not completed, a new first-run screen presented over
    // `screen` and, once shown, made the window's root, so the learner starts again.
    static void restartOver(kit::ViewController *screen);
    // The sign-out of the screens that offer one: the log-out (its questions and alerts over
    // `askFrom`, or `screen`), then, when it went through and `screen` is still there, restartOver.
    static void signOutFrom(kit::ViewController *screen, kit::ViewController *askFrom = nullptr);

    void loadView() override;
};
