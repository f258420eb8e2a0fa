#include "settings/ChooseLangViewController.h"

ChooseLangViewController::ChooseLangViewController()
    : PlaceholderViewController(QStringLiteral("SETTING_CHANGE_LANGUAGE"))
{
}
