#include "settings/LanguageSettingsViewController.h"

// Not built yet: the drop-downs come with their control.

LanguageSettingsItem::LanguageSettingsItem(qint64 lookupId, const QString &title, const kit::Image &image)
    : lookupId_(lookupId), lookupTitle_(title), lookupImage_(image)
{
}

LanguageSettingsViewController::LanguageSettingsViewController(kit::ViewController *host) : parentViewController_(host) {}
LanguageSettingsViewController::~LanguageSettingsViewController() = default;
void LanguageSettingsViewController::loadView() { kit::ViewController::loadView(); }
void LanguageSettingsViewController::viewDidLoad() {}
void LanguageSettingsViewController::viewDidAppear(bool) {}
bool LanguageSettingsViewController::dropdownHasSelectedItem(int) const { return false; }
QList<AKLookupsItem> LanguageSettingsViewController::lookupsItems(AKLookupsListViewController *) { return {}; }
AKLookupsItem LanguageSettingsViewController::lookupsSelectedItem(AKLookupsListViewController *) { return {}; }
void LanguageSettingsViewController::lookupsWillOpen(AKDropdownViewController *) {}
void LanguageSettingsViewController::lookups(AKLookupsListViewController *, const AKLookupsItem &) {}
void LanguageSettingsViewController::lookupsWillClose(AKDropdownViewController *) {}
void LanguageSettingsViewController::lookupsDidClose(AKDropdownViewController *) {}
void LanguageSettingsViewController::lookupsDidCancel(AKDropdownViewController *) {}
