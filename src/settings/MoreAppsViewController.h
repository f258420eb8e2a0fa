#pragma once

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

// Not built yet.
class MoreAppsViewController : public kit::ViewController
{
    Q_OBJECT
public:
    MoreAppsViewController();
    ~MoreAppsViewController() override;
};
