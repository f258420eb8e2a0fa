#pragma once

#include "kit/services/SearchableItemAttributeSet.h"

namespace kit {

// One entry of the search index: its identifier, the domain it belongs to, its attributes.
struct SearchableItem
{
    QString uniqueIdentifier;
    QString domainIdentifier;
    SearchableItemAttributeSet attributeSet;

    bool operator==(const SearchableItem &) const = default;
};

} // namespace kit
