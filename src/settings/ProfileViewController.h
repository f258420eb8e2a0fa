#pragma once

#include "shell/PlaceholderViewController.h"

// The logged-in learner's profile screen, opened from the profile picture; for now the placeholder
// screen under the title "SETTING_PROFILE", closed by its close button. Main thread only.
class ProfileViewController : public PlaceholderViewController
{
    Q_OBJECT
public:
    ProfileViewController();
};
