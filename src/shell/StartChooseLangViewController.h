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

    void loadView() override;
};
