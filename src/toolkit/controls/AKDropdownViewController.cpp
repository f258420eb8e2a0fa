#include "toolkit/controls/AKDropdownViewController.h"

// Not built yet.
AKDropdownViewController::AKDropdownViewController(kit::ViewController *host) : containerViewController_(host) {}
AKDropdownViewController::~AKDropdownViewController() = default;
void AKDropdownViewController::viewDidLoad() {}
kit::View *AKDropdownViewController::contentView() { return contentView_; }
kit::View *AKDropdownViewController::maskingView() { return maskingView_; }
void AKDropdownViewController::showDropdownViewBelowView(kit::View *) {}
void AKDropdownViewController::dismiss() {}
void AKDropdownViewController::closeCancel() {}
double AKDropdownViewController::contentHeight() const { return 320; }
bool AKDropdownViewController::isContentFits() { return true; }
double AKDropdownViewController::spaceBelowPoint(const QPointF &) { return 0; }
void AKDropdownViewController::outsideZoneTapped(kit::GestureRecognizer &) {}
void AKDropdownViewController::setupBackground() {}
