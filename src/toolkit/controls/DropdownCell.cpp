#include "toolkit/controls/DropdownCell.h"

// Not built yet.
DropdownCell::DropdownCell(Style style, const QString &reuseIdentifier) : kit::TableViewCell(style, reuseIdentifier) {}
void DropdownCell::drawContents() {}
void DropdownCell::initContents() {}
