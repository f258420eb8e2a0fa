#include "settings/ProfileViewController.h"

ProfileViewController::ProfileViewController() : PlaceholderViewController(QStringLiteral("SETTING_PROFILE")) {}
