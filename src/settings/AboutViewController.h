#pragma once

#include "shell/SuperViewController.h"

// Not built yet.
class AboutViewController : public SuperViewController
{
    Q_OBJECT
public:
    AboutViewController();
    ~AboutViewController() override;
};
