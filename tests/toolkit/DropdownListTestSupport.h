#pragma once

// What a learner does with an open drop-down list: tap the row of an item, and whether the list is
// on screen.

#include "toolkit/controls/AKLookupsListViewController.h"

#include "kit/scrolling/IndexPath.h"

#include <gtest/gtest.h>

// The learner taps the row of the item with `id` in the open list.
inline void chooseDropdownItem(AKLookupsListViewController *list, qint64 id)
{
    const QList<AKLookupsItem> items = list->items();
    for (int row = 0; row < items.size(); ++row)
        if (items[row]->lookupId() == id) {
            list->didSelectRowAtIndexPath(list->tableView(), kit::IndexPath::forRow(row, 0));
            return;
        }
    ADD_FAILURE() << "no row of item " << id;
}

// Whether the list is shown in the screen (it leaves its host when it closes).
inline bool isDropdownListShown(AKLookupsListViewController *list) { return list->isViewLoaded() && list->view()->superview(); }
