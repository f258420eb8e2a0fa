#include "settings/NotificationsViewController.h"

NotificationsViewController::NotificationsViewController() = default;
NotificationsViewController::~NotificationsViewController() = default;
