#pragma once

#include "kit/scrolling/IndexPath.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/TableViewCell.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kit {

class Control;
class DisplayLink;
class TableViewDataSource;
class TableViewDelegate;

// A vertical list of rows in sections, made from cells that are reused as rows scroll by: only the
// rows on screen have cells. Rows come from the data source; heights, header and footer views and
// selection from the delegate. Rows are inserted, deleted and reloaded with animations, and a
// swipe on an editable row reveals a delete button.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    // How changed rows come and go.
    enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Automatic };
    // Where scrollToRowAtIndexPath puts the row.
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };
    using CellFactory = std::function<TableViewCell *(const QString &reuseIdentifier)>;

    static constexpr double kDefaultRowHeight = 44;

    explicit TableView(const QRectF &frame = QRectF(), Style style = Style::Plain);
    ~TableView() override;

    Style style() const { return style_; }

    // Not owned.
    TableViewDataSource *dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDelegate *delegate() const { return tableDelegate_; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate *delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Negative: the style's own (plain: 22 with a title or view, else none; grouped: 35 and 10).
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor &colour);
    // Fills the table behind the rows and stays put while they scroll; owned.
    View *backgroundView() const { return backgroundView_; }
    void setBackgroundView(View *view);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

    // Cells for an identifier are made by the factory when none waits for reuse.
    void registerClass(const QString &reuseIdentifier, CellFactory factory);
    template <typename Cell>
    void registerClass(const QString &reuseIdentifier)
    {
        registerClass(reuseIdentifier, [](const QString &id) { return new Cell(TableViewCell::Style::Default, id); });
    }
    // A cell waiting for reuse, or a new one of the registered class, or nullptr.
    TableViewCell *dequeueReusableCellWithIdentifier(const QString &reuseIdentifier);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;

    // Asks the data source for everything again.
    void reloadData();
    void reloadSections(const QList<int> &sections, RowAnimation animation);
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);
    // The data source already holds the change; the counts it reports must agree with it.
    void insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);

    void scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated);

    QList<IndexPath> indexPathsForVisibleRows() const;
    QList<TableViewCell *> visibleCells() const;
    // The cell showing the row, or nullptr when it is off screen.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    // The row under a point in the table's content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF &point) const;
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    View *headerViewForSection(int section) const;
    View *footerViewForSection(int section) const;

    std::optional<IndexPath> indexPathForSelectedRow() const;
    QList<IndexPath> indexPathsForSelectedRows() const;
    // Selection in code: the delegate is not told.
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);

    // The row whose delete button a swipe revealed.
    std::optional<IndexPath> indexPathShowingDeleteButton() const;
    // The revealed delete button (tests tap it), or nullptr.
    Control *deleteButton() const { return deleteButton_; }
    void hideDeleteButton(bool animated);

    void layoutSubviews() override;
    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;
    void touchesCancelled(Touch &touch) override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section
    {
        double top = 0;
        double header = 0;
        double footer = 0;
        std::vector<double> rowTops; // rows + 1 entries, relative to the first row
        QString headerTitle;
        QString footerTitle;
        double rowsTop() const { return top + header; }
        double bottom() const { return rowsTop() + rowTops.back() + footer; }
    };

    void rebuildGeometry();
    void layoutRows();
    // The steps of layoutRows: the rows on screen, their cells, the section headers and footers.
    std::vector<IndexPath> rowsIn(const QRectF &visible) const;
    void enqueueRowsOutside(const std::vector<IndexPath> &paths);
    void placeCells(const std::vector<IndexPath> &paths);
    TableViewCell *makeRowCell(const IndexPath &path);
    void placeSectionViews(std::map<int, View *> &views, bool header, const QRectF &visible);
    std::optional<QRectF> sectionViewRect(const Section &section, bool header, const QRectF &visible) const;
    View *makeSectionView(int s, const Section &section, bool header);
    void enqueue(TableViewCell *cell);
    void selectByUser(const IndexPath &indexPath);
    void applySelection(TableViewCell *cell, const IndexPath &indexPath);
    // Where each surviving row of a row update goes, old place to new and back.
    struct RowMoves
    {
        std::map<IndexPath, IndexPath> oldToNew;
        std::map<IndexPath, IndexPath> newToOld;
    };
    using LeavingCells = std::vector<std::pair<TableViewCell *, IndexPath>>;

    void update(const QList<IndexPath> &deleted, const QList<IndexPath> &inserted, const QList<IndexPath> &reloaded,
                RowAnimation animation);
    std::optional<RowMoves> rowMoves(const QList<IndexPath> &deleted, const QList<IndexPath> &inserted);
    LeavingCells moveCellsAndSelection(const RowMoves &moves, const std::set<IndexPath> &reloaded,
                                       std::map<TableViewCell *, QRectF> &startFrames);
    void animateRowUpdate(const RowMoves &moves, const std::set<IndexPath> &reloaded, const std::vector<Section> &oldSections,
                          const std::map<TableViewCell *, QRectF> &startFrames, const LeavingCells &leaving,
                          RowAnimation animation);
    void finishRowAnimation();
    QRectF rowRect(const std::vector<Section> &sections, const IndexPath &indexPath) const;
    double headerHeight(int section, const QString &title, bool hasView) const;
    double footerHeight(int section, const QString &title, bool hasView) const;
    void showDeleteButton(const IndexPath &indexPath);
    TableViewCell *cellOwningTouch(View *view) const;

    Style style_;
    TableViewDataSource *dataSource_ = nullptr;
    TableViewDelegate *tableDelegate_ = nullptr;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = -1;
    double sectionFooterHeight_ = -1;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    QColor separatorColor_ = QColor(200, 199, 204);
    View *backgroundView_ = nullptr;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool needsReload_ = true;

    std::vector<Section> sections_;
    std::map<IndexPath, TableViewCell *> visible_;
    std::map<int, View *> headers_;
    std::map<int, View *> footers_;
    QHash<QString, CellFactory> factories_;
    QHash<QString, std::vector<TableViewCell *>> reusable_;
    std::set<IndexPath> selected_;

    // Cells of deleted or reloaded rows fading out; a newer update or reload finishes them at once.
    std::vector<TableViewCell *> leaving_;
    quint64 rowAnimationGeneration_ = 0;

    QPointer<TableViewCell> touchedCell_;
    bool touchDismissedDelete_ = false;
    std::optional<IndexPath> deleteRow_;
    QPointer<TableViewCell> deleteCell_;
    Control *deleteButton_ = nullptr;
};

} // namespace kit
