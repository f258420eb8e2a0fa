#pragma once

#include "toolkit/controls/AKDropdownViewController.h"
#include "toolkit/controls/AKLookupsProtocols.h"

#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"

// A drop-down panel listing items in a table: 53 points an item, cut to the space below its
// button and then scrollable; the chosen item check-marked and scrolled to the middle; the
// disabled item (1 and 19 count as one) greyed and untouchable. A tapped row goes to the delegate,
// which closes the list. Main thread only.
class AKLookupsListViewController : public AKDropdownViewController, public kit::TableViewDataSource, public kit::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kItemHeight = 53;
    static inline const QString kCellIdentifier = QStringLiteral("lookupslistcell");

    explicit AKLookupsListViewController(kit::ViewController *host);
    ~AKLookupsListViewController() override;

    void viewDidLoad() override;

    QList<AKLookupsItem> items() const { return items_; }
    void setItems(const QList<AKLookupsItem> &items) { items_ = items; }
    AKLookupsDatasource *dataSource() const { return dataSource_; }
    void setDataSource(AKLookupsDatasource *source) { dataSource_ = source; }
    AKLookupsListDelegate *listDelegate() const { return listDelegate_; }
    // Also the panel's delegate.
    void setListDelegate(AKLookupsListDelegate *delegate);
    AKLookupsItem disabledItem() const { return disabledItem_; }
    void setDisabledItem(const AKLookupsItem &item) { disabledItem_ = item; }
    AKLookupsItem selectedListItem() const { return selectedListItem_; }
    kit::TableView *tableView() const { return tableView_; }

    // Whether a row of `item` shows as chosen or as disabled, by id; 1 and 19 (the two Englishes)
    // disable each other.
    static bool isSameItem(const AKLookupsItem &item, const AKLookupsItem &other);
    static bool isDisabledBy(const AKLookupsItem &item, const AKLookupsItem &disabled);
    // The row of the chosen item, or -1 when it is not in the list.
    int selectedRow() const;

    void showDropdownViewBelowView(kit::View *anchor) override;
    double contentHeight() const override;

    // kit::TableViewDataSource / kit::TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    double heightForFooterInSection(kit::TableView *, int) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;

protected:
    void contentViewAppearingAction() override;
    void contentViewAppearedAction() override;

private:
    QList<AKLookupsItem> items_;
    AKLookupsDatasource *dataSource_ = nullptr;
    AKLookupsListDelegate *listDelegate_ = nullptr;
    AKLookupsItem disabledItem_;
    AKLookupsItem selectedListItem_;
    QPointer<kit::TableView> tableView_;
};
