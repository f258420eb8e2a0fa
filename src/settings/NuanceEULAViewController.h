#pragma once

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

// Not built yet.
class NuanceEULAViewController : public kit::ViewController
{
    Q_OBJECT
public:
    NuanceEULAViewController();
    ~NuanceEULAViewController() override;
};
