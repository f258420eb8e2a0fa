#include "toolkit/controls/AKLookupsListViewController.h"

// Not built yet.
AKLookupsListViewController::AKLookupsListViewController(kit::ViewController *host) : AKDropdownViewController(host) {}
AKLookupsListViewController::~AKLookupsListViewController() = default;
void AKLookupsListViewController::viewDidLoad() {}
void AKLookupsListViewController::setListDelegate(AKLookupsListDelegate *delegate)
{
    listDelegate_ = delegate;
    setDelegate(delegate);
}
void AKLookupsListViewController::showDropdownViewBelowView(kit::View *) {}
double AKLookupsListViewController::contentHeight() const { return items_.size() * kItemHeight; }
int AKLookupsListViewController::numberOfRowsInSection(kit::TableView *, int) { return 0; }
kit::TableViewCell *AKLookupsListViewController::cellForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) { return nullptr; }
void AKLookupsListViewController::didSelectRowAtIndexPath(kit::TableView *, const kit::IndexPath &) {}
void AKLookupsListViewController::contentViewAppearingAction() {}
void AKLookupsListViewController::contentViewAppearedAction() {}
