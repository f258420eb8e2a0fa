#pragma once

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

// Not built yet.
class NotificationsViewController : public kit::ViewController
{
    Q_OBJECT
public:
    NotificationsViewController();
    ~NotificationsViewController() override;
};
