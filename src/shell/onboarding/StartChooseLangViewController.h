#pragma once

#include "shell/ChangesScreen.h"

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

// The first-run screen: the window's root for a new learner, where the learner chooses the mother
// language and a difficulty before the intro and the tutorial lesson. Main thread only.
class StartChooseLangViewController : public kit::ViewController, public ChangesScreen
{
    Q_OBJECT
public:
    StartChooseLangViewController();
    ~StartChooseLangViewController() override;

    void onChangeScreen() override;
};
