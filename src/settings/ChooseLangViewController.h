#pragma once

#include "shell/PlaceholderViewController.h"

// The choice of languages and difficulty, opened from the lessons tab's difficulty button. For now
// the placeholder scene under "SETTING_CHANGE_LANGUAGE" with its close button. Main thread only.
class ChooseLangViewController : public PlaceholderViewController
{
    Q_OBJECT
public:
    ChooseLangViewController();
};
