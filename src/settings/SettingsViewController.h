#pragma once

#include "shell/PlaceholderViewController.h"

// The settings screen, opened from the statistics tab's settings button; for now the placeholder
// screen under the title "SETTING_LABEL", closed by its close button. Main thread only.
class SettingsViewController : public PlaceholderViewController
{
    Q_OBJECT
public:
    SettingsViewController();
};
