#pragma once

#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/text/Label.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

// One course category of the intro's category tables: the category's round picture and its name
// on a dark rounded plate that turns green while the row is ticked. Main thread only.
class CategoriesTableViewCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    static QString reuseIdentifier() { return QStringLiteral("CategoriesTableViewCell"); }

    explicit CategoriesTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    ~CategoriesTableViewCell() override;

    // The margin around the plate: 8 on phones, 16 on a pad.
    static int cellMargin();

    // The row's name (without " 1") and picture; the name follows the mother language's direction.
    void configureForCategory(int number, const QString &imageName);

    // The platform's layout of the row, then the intro's own (initView), on every pass.
    void layoutSubviews() override;
    void initView();

    // The plate inside the row's bounds.
    QRectF contentRect() const;
    kit::View *viewContent() const { return viewContent_; }
    kit::ImageView *imageView() const { return imageView_; }
    kit::Label *labelText() const { return labelText_; }
    int categoryNumber() const { return categoryNumber_; }

private:
    int margin_ = 8;
    int categoryNumber_ = 0;
    QPointer<kit::View> viewContent_;
    QPointer<kit::ImageView> imageView_;
    QPointer<kit::Label> labelText_;
};

// A table of five course categories on one of the intro's category pages (5, 6 and 7), for the
// learner to tick; several may be ticked. It is its own data source and delegate. Main thread only.
class CategoriesTableView : public kit::TableView, public kit::TableViewDataSource, public kit::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowCount = 5;

    using kit::TableView::TableView;
    using kit::TableView::cellForRowAtIndexPath;
    using kit::TableView::numberOfRowsInSection;

    // The table of the page, laid out on that page of the running intro (IntroLayout::current()).
    static CategoriesTableView *tableAtPage(int page);
    // The category a row of a page's table shows: row r of page p shows r + 5p - 24.
    static int categoryNumberForRow(int row, int page) { return row + 5 * page - 24; }

    int page() const { return page_; }
    // The ticked rows as category numbers, in the table's row order.
    QList<int> selectedCategoryNumbers() const;

    // ---- Data source ----
    int numberOfRowsInSection(kit::TableView *tableView, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;

private:
    int page_ = 5;
};
