#pragma once

#include "shell/SuperViewController.h"

// Not built yet.
class CategoriesResourcesViewController : public SuperViewController
{
    Q_OBJECT
public:
    CategoriesResourcesViewController();
    ~CategoriesResourcesViewController() override;
};
