#include "settings/MoreAppsViewController.h"

MoreAppsViewController::MoreAppsViewController() = default;
MoreAppsViewController::~MoreAppsViewController() = default;
