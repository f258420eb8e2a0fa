#pragma once

#include "kit/scrolling/IndexPath.h"
#include "kit/scrolling/TableViewCell.h"

#include <QString>

namespace kit {

class TableView;

// Where a table gets its rows: how many sections and rows, the cell for a row, section titles, and
// whether a row may be deleted by a swipe (then commitEditingStyle removes it from the data).
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView *) { return 1; }
    virtual int numberOfRowsInSection(TableView *, int section) = 0;
    // The table takes the cell; hand out dequeued cells where possible.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &indexPath) = 0;
    // A null string: no title.
    virtual QString titleForHeaderInSection(TableView *, int) { return QString(); }
    virtual QString titleForFooterInSection(TableView *, int) { return QString(); }
    // Rows that answer true offer a delete button when swiped.
    virtual bool canEditRowAtIndexPath(TableView *, const IndexPath &) { return false; }
    // The delete button was tapped: remove the row from the data, then call deleteRows.
    virtual void commitEditingStyle(TableView *, TableViewCell::EditingStyle, const IndexPath &) {}
};

} // namespace kit
