#include "settings/SettingsViewController.h"

SettingsViewController::SettingsViewController() : PlaceholderViewController(QStringLiteral("SETTING_LABEL")) {}
