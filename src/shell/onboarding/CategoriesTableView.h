#pragma once

#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewCell.h"

// A table of five course categories on one of the intro's category pages, for the learner to
// tick. Main thread only.
class CategoriesTableView : public kit::TableView
{
    Q_OBJECT
public:
    using kit::TableView::TableView;
    static CategoriesTableView *tableAtPage(int page);
    int page() const { return page_; }
    // The ticked rows as category numbers, in the order the table reports them.
    QList<int> selectedCategoryNumbers() const;

private:
    int page_ = 5;
};
