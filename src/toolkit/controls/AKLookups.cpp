#include "toolkit/controls/AKLookups.h"

#include "toolkit/controls/AKDropdownViewController.h"

// Not built yet.
AKLookups::AKLookups(std::shared_ptr<AKDropdownViewController> list, const QRectF &frame) : kit::Button(frame), lookupVC_(std::move(list)) {}
AKLookups::~AKLookups() = default;
void AKLookups::setArrowPosition(int position) { arrowPosition_ = position; }
void AKLookups::pressed() {}
void AKLookups::openLookup() {}
void AKLookups::closeLookup() {}
void AKLookups::selectItem(const AKLookupsItem &item) { selectedItem_ = item; }
void AKLookups::hideArrow() {}
void AKLookups::openAnimation() {}
void AKLookups::closeAnimation() {}
void AKLookups::layoutSubviews() {}
