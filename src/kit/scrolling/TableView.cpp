/*
 * Shows a data source's rows as a scrolling list that holds cells just for the rows on screen.
 * Setters mark the geometry stale; the next layout or offset change asks the data source and
 * delegate for counts and heights, stores each section's position and row offsets, then places
 * cells, headers and footers from those numbers. Cells that scroll away go into pools by reuse
 * identifier and are handed out again on dequeue. Row updates compare the stored geometry with the
 * data source's new counts, carry cells and selection to their new paths and animate the
 * difference, or fall back to a full reload. The data source must therefore already hold the new
 * rows when an update method is called. Taps select rows, and a swipe uncovers a delete button
 * that passes the deletion to the data source.
 */
#include "kit/scrolling/TableView.h"

#include "kit/foundation/Clock.h"
#include "kit/controls/Control.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/gestures/SwipeGestureRecognizer.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/gestures/Touch.h"

#include <QPainter>
#include <QPointer>
#include <QtDebug>
#include <algorithm>

namespace kit {

namespace {

constexpr double kRowAnimationDuration = 0.3;
// Used both as the button's width and as the distance the row's content slides, so the slide
// uncovers the button exactly.
constexpr double kDeleteButtonWidth = 82;
constexpr double kDeleteSlideDuration = 0.25;
const QColor kGroupedBackground(239, 239, 244);

// A section title when the delegate gives no view: a grey bar in plain tables, small capitals
// above (or small text below) the rows in grouped ones.
class SectionTitle : public View
{
public:
    SectionTitle(const QString &title, bool grouped, bool footer) : title_(title), grouped_(grouped), footer_(footer)
    {
        setUserInteractionEnabled(false);
        // A plain table's header is pinned while rows pass beneath it, so it needs an opaque fill.
        // A grouped title has none and lets the table's background show.
        if (!grouped)
            setBackgroundColor(QColor(247, 247, 247));
    }
    void draw(QPainter &painter, const QRectF &rect) override
    {
        QFont font;
        const Qt::Alignment lead = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (grouped_) {
            font.setPixelSize(13);
            painter.setFont(font);
            painter.setPen(QColor(109, 109, 114));
            // The text hugs the rows it belongs to: a header is aligned to the bottom and ends 7
            // points above them, a footer is aligned to the top and starts 6 points below them.
            const QRectF r = rect.adjusted(15, footer_ ? 6 : 0, -15, footer_ ? 0 : -7);
            painter.drawText(r, lead | (footer_ ? Qt::AlignTop : Qt::AlignBottom) | Qt::TextWordWrap,
                             footer_ ? title_ : title_.toUpper());
        } else {
            font.setPixelSize(15);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(QColor(60, 60, 60));
            painter.drawText(rect.adjusted(15, 0, -15, 0), lead | Qt::AlignVCenter, title_);
        }
    }

private:
    QString title_;
    bool grouped_;
    bool footer_;
};

// The red button a swipe reveals at the trailing end of a row.
class DeleteButton : public Control
{
public:
    DeleteButton(const QString &title, const Image &image, const QColor &colour) : title_(title), image_(image)
    {
        setBackgroundColor(colour);
    }
    void draw(QPainter &painter, const QRectF &rect) override
    {
        // An image replaces the title completely; the title is drawn just when the image is null.
        if (!image_.isNull()) {
            QRectF target(QPointF(), image_.size());
            target.moveCenter(rect.center());
            if (isHighlighted())
                painter.setOpacity(painter.opacity() * 0.6);
            // The highlight multiplies the painter's current opacity rather than setting it, so a
            // fade already applied to the painter is kept.
            painter.drawImage(target, image_.pixels());
            return;
        }
        QFont font;
        font.setPixelSize(17);
        painter.setFont(font);
        painter.setPen(isHighlighted() ? QColor(255, 255, 255, 160) : Qt::white);
        painter.drawText(rect, Qt::AlignCenter, title_);
    }

private:
    QString title_;
    Image image_;
};

} // namespace

// Installs the two swipes behind the delete button: one towards the leading edge reveals it for
// the row under the finger, the opposite one puts it away. The directions are taken from the
// layout direction at construction and are not updated here afterwards.
TableView::TableView(const QRectF &frame, Style style) : ScrollView(frame), style_(style)
{
    setBackgroundColor(style == Style::Grouped ? kGroupedBackground : QColor(Qt::white));
    auto *swipeLeft = new SwipeGestureRecognizer([this](GestureRecognizer &g) {
        if (const auto path = indexPathForRowAtPoint(g.locationInView(this)))
            showDeleteButton(*path);
    });
    swipeLeft->setDirection(isRightToLeft() ? SwipeGestureRecognizer::Right : SwipeGestureRecognizer::Left);
    addGestureRecognizer(swipeLeft);
    auto *swipeBack = new SwipeGestureRecognizer([this](GestureRecognizer &) { hideDeleteButton(true); });
    swipeBack->setDirection(isRightToLeft() ? SwipeGestureRecognizer::Left : SwipeGestureRecognizer::Right);
    addGestureRecognizer(swipeBack);
}

TableView::~TableView()
{
    // Cells waiting for reuse and leaving cells are out of the tree: they are ours to delete.
    for (auto &pool : reusable_)
        qDeleteAll(pool);
}

// Only marks the geometry stale. The new source is first asked for rows at the next layout or
// offset change, so several setters in a row cost a single rebuild.
void TableView::setDataSource(TableViewDataSource *dataSource)
{
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    tableDelegate_ = delegate;
    // The base class gets the same object, so scroll events and table events arrive at one
    // delegate. The heights may differ under the new delegate, hence the rebuild.
    ScrollView::setDelegate(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    sectionHeaderHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    sectionFooterHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

// Applies the style and the current colour to the cells on screen. Cells that appear later get
// both in makeRowCell.
void TableView::setSeparatorStyle(SeparatorStyle style)
{
    separatorStyle_ = style;
    for (auto &[path, cell] : visible_)
        cell->setSeparatorVisible(style != SeparatorStyle::None, separatorColor_);
}

void TableView::setSeparatorColor(const QColor &colour)
{
    separatorColor_ = colour;
    // Going through the style setter passes the new colour on to the visible cells.
    setSeparatorStyle(separatorStyle_);
}

// The table owns the background view and deletes the previous one when it is replaced; null just
// removes it. It sits at index 0 and takes no touches, and makeRowCell relies on that index when
// it inserts cells.
void TableView::setBackgroundView(View *view)
{
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
        delete backgroundView_;
    }
    backgroundView_ = view;
    if (view) {
        view->setUserInteractionEnabled(false);
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

void TableView::registerClass(const QString &reuseIdentifier, CellFactory factory)
{
    factories_.insert(reuseIdentifier, std::move(factory));
}

// Takes the most recently pooled cell for the identifier and resets it, or builds one with the
// registered factory. With neither, it returns null and the data source must create the cell
// itself. A cell taken here is no longer in the pool, so the caller has to hand it back to the
// table.
TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &reuseIdentifier)
{
    auto it = reusable_.find(reuseIdentifier);
    if (it != reusable_.end() && !it->empty()) {
        TableViewCell *cell = it->back();
        it->pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.constFind(reuseIdentifier);
    if (factory != factories_.constEnd())
        return (*factory)(reuseIdentifier);
    return nullptr;
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= int(sections_.size()))
        return 0;
    // rowTops holds one entry more than there are rows, the last being the bottom of the last row.
    // This is the count at the last rebuild, which can differ from what the data source says now;
    // rowMoves depends on that difference.
    return int(sections_[section].rowTops.size()) - 1;
}

// The first answer wins: the delegate, then the table's own height, then a default by style. A
// negative value means no answer, while 0 is a real one and hides the header. For example, a
// grouped table with a title and neither height set gives 55, and 35 without a title.
double TableView::headerHeight(int section, const QString &title, bool hasView) const
{
    if (tableDelegate_) {
        const double h = tableDelegate_->heightForHeaderInSection(const_cast<TableView *>(this), section);
        if (h >= 0)
            return h;
    }
    if (sectionHeaderHeight_ >= 0)
        return sectionHeaderHeight_;
    if (style_ == Style::Grouped)
        return title.isEmpty() ? 35 : 55;
    return (!title.isEmpty() || hasView) ? 22 : 0;
}

// Follows the same order as headerHeight, with its own grouped defaults of 40 with a title and 10
// without.
double TableView::footerHeight(int section, const QString &title, bool hasView) const
{
    if (tableDelegate_) {
        const double h = tableDelegate_->heightForFooterInSection(const_cast<TableView *>(this), section);
        if (h >= 0)
            return h;
    }
    if (sectionFooterHeight_ >= 0)
        return sectionFooterHeight_;
    if (style_ == Style::Grouped)
        return title.isEmpty() ? 10 : 40;
    return (!title.isEmpty() || hasView) ? 22 : 0;
}

// Asks for every count, title and height and stacks the sections from top to bottom. The delegate
// is asked about every row, not just the visible ones, so a slow height method is felt here on
// long tables.
void TableView::rebuildGeometry()
{
    // Cleared before the callbacks run, so a setter called from one of them marks the geometry
    // stale again and the next layout rebuilds it.
    needsReload_ = false;
    sections_.clear();
    if (!dataSource_) {
        setContentSize(QSizeF(bounds().width(), 0));
        return;
    }
    // Negative counts are treated as zero, here and for rows.
    const int count = std::max(0, dataSource_->numberOfSectionsInTableView(this));
    double y = 0;
    for (int s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        section.headerTitle = dataSource_->titleForHeaderInSection(this, s);
        section.footerTitle = dataSource_->titleForFooterInSection(this, s);
        section.header = headerHeight(s, section.headerTitle, false);
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(this, s));
        section.rowTops.reserve(rows + 1);
        double r = 0;
        // Offsets are relative to the top of the section's rows, not to the content. Rows of 44
        // and 60 points give 0, 44, 104: row 1 starts at 44, and 104 is the height of all the
        // rows. An empty section still has the single entry 0, so calling back() on the list is
        // valid.
        section.rowTops.push_back(0);
        for (int i = 0; i < rows; ++i) {
            double h = tableDelegate_ ? tableDelegate_->heightForRowAtIndexPath(this, IndexPath{s, i}) : -1;
            if (h < 0)
                h = rowHeight_;
            r += h;
            section.rowTops.push_back(r);
        }
        section.footer = footerHeight(s, section.footerTitle, false);
        y = section.bottom();
        sections_.push_back(std::move(section));
    }
    setContentSize(QSizeF(bounds().width(), y));
}

// Takes the section list as an argument so that animateRowUpdate can also measure rows in the
// geometry from before an update. A path outside the list gives a null rectangle.
QRectF TableView::rowRect(const std::vector<Section> &sections, const IndexPath &path) const
{
    if (path.section < 0 || path.section >= int(sections.size()))
        return QRectF();
    const Section &s = sections[path.section];
    // Row r needs entries r and r + 1, so the last entry never counts as a row of its own.
    if (path.row < 0 || path.row + 1 >= int(s.rowTops.size()))
        return QRectF();
    return QRectF(0, s.rowsTop() + s.rowTops[path.row], bounds().width(), s.rowTops[path.row + 1] - s.rowTops[path.row]);
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    return rowRect(sections_, indexPath);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(sections_.size()))
        return QRectF();
    return QRectF(0, sections_[section].top, bounds().width(), sections_[section].header);
}

// Expects a point in content coordinates and ignores its x. Points on a header or footer, or
// outside the content, give no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF &point) const
{
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section &section = sections_[s];
        const double y = point.y() - section.rowsTop();
        if (y < 0 || y >= section.rowTops.back())
            continue;
        // Finds the first offset beyond y; the row before it contains the point. With offsets 0,
        // 44, 88 and y = 44, that is index 2, so the answer is row 1: a shared edge belongs to the
        // lower row, and rows of zero height are passed over.
        const auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), y);
        return IndexPath{s, int(it - section.rowTops.begin()) - 1};
    }
    return std::nullopt;
}

void TableView::layoutSubviews()
{
    // The base class lays itself out first; rows are then placed against the resulting bounds.
    ScrollView::layoutSubviews();
    // A change of width alone only stretches the content. The stored heights are kept and the
    // delegate is not asked again.
    if (needsReload_)
        rebuildGeometry();
    else if (contentSize().width() != bounds().width())
        setContentSize(QSizeF(bounds().width(), contentSize().height()));
    layoutRows();
}

// Places rows at once on each change of offset, so the rows coming in are there without waiting
// for a layout pass.
void TableView::contentOffsetDidChange()
{
    // Scrolling puts a revealed delete button away.
    if (deleteRow_ && isDragging())
        hideDeleteButton(true);
    if (needsReload_)
        rebuildGeometry();
    layoutRows();
}

// Takes a cell out of the tree and keeps it for reuse. A cell without a reuse identifier could
// never be dequeued, so it is deleted, and callers must not touch the cell after this call.
void TableView::enqueue(TableViewCell *cell)
{
    cell->removeFromSuperview();
    // Forgets the cell but leaves deleteRow_ and the button alone; hideDeleteButton then finds no
    // cell to slide back and only removes the button.
    if (cell == deleteCell_)
        deleteCell_ = nullptr;
    // A cell that left with its content slid aside comes back straight.
    View::performWithoutAnimation([cell] { cell->setBounds(QRectF(QPointF(), cell->bounds().size())); });
    if (cell->reuseIdentifier().isEmpty()) {
        delete cell;
        return;
    }
    reusable_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::applySelection(TableViewCell *cell, const IndexPath &path)
{
    cell->setSelected(selected_.count(path) > 0);
}

// Brings the subviews in line with the bounds and the stored geometry; it never measures rows
// itself. It can run on every scroll step because cells and section views still in range are
// reused where they are.
void TableView::layoutRows()
{
    if (!dataSource_)
        return;
    const QRectF visible = bounds();
    if (backgroundView_) {
        // The bounds move with the content offset, so giving the background the same rectangle
        // each time keeps it still on screen while the rows scroll over it.
        backgroundView_->setFrame(visible);
        sendSubviewToBack(backgroundView_);
    }
    // The rows on screen now.
    const std::vector<IndexPath> paths = rowsIn(visible);
    // Rows that scrolled away go to the reuse pool first, so the rows coming in can take their cells.
    enqueueRowsOutside(paths);
    placeCells(paths);

    // Headers and footers of the sections on screen; plain tables keep the current header pinned
    // to the top while its rows scroll under it.
    placeSectionViews(headers_, true, visible);
    placeSectionViews(footers_, false, visible);
}

// Returns the rows touching the visible rectangle in table order. Sections wholly above or below
// are skipped, and a binary search finds the first row, so long sections are not walked from their
// start.
std::vector<IndexPath> TableView::rowsIn(const QRectF &visible) const
{
    std::vector<IndexPath> paths;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section &section = sections_[s];
        if (section.bottom() <= visible.top() || section.top >= visible.bottom())
            continue;
        const double from = visible.top() - section.rowsTop();
        const double to = visible.bottom() - section.rowsTop();
        // With offsets 0, 44, 88 and a visible top 50 points into the rows, the search stops at
        // index 2 and the first row is 1. When the header is still in view, the top is negative
        // and the result of -1 is raised to 0. When only the footer is left, the result equals the
        // row count and the loop adds nothing.
        int first = int(std::upper_bound(section.rowTops.begin(), section.rowTops.end(), from) - section.rowTops.begin()) - 1;
        first = std::max(first, 0);
        const int rows = int(section.rowTops.size()) - 1;
        for (int r = first; r < rows && section.rowTops[r] < to; ++r)
            paths.push_back(IndexPath{s, r});
    }
    return paths;
}

void TableView::enqueueRowsOutside(const std::vector<IndexPath> &paths)
{
    const std::set<IndexPath> wanted(paths.begin(), paths.end());
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Copied before the erase, which destroys the key it comes from.
        const IndexPath path = it->first;
        TableViewCell *cell = it->second;
        // The cell leaves the map before the delegate hears of it, so a lookup from
        // didEndDisplayingCell no longer finds it. It is pooled only afterwards, because enqueue
        // may delete it.
        it = visible_.erase(it);
        if (tableDelegate_)
            tableDelegate_->didEndDisplayingCell(this, cell, path);
        enqueue(cell);
    }
}

// Reuses the cell already shown for a path and asks the data source only for new ones. The
// delegate is told in a second pass, when all the cells have their frames and are in visible_, so
// its lookups see the finished arrangement.
void TableView::placeCells(const std::vector<IndexPath> &paths)
{
    std::vector<std::pair<IndexPath, TableViewCell *>> appeared;
    for (const IndexPath &path : paths) {
        TableViewCell *cell = nullptr;
        if (auto it = visible_.find(path); it != visible_.end()) {
            cell = it->second;
        } else {
            cell = makeRowCell(path);
            appeared.emplace_back(path, cell);
            visible_[path] = cell;
        }
        cell->setFrame(rowRect(sections_, path));
    }
    for (auto &[path, cell] : appeared) {
        // Lays out the new cell's content before willDisplayCell, so the delegate sees it in its
        // final size.
        cell->layoutIfNeeded();
        if (tableDelegate_)
            tableDelegate_->willDisplayCell(this, cell, path);
    }
}

TableViewCell *TableView::makeRowCell(const IndexPath &path)
{
    TableViewCell *cell = dataSource_->cellForRowAtIndexPath(this, path);
    if (!cell) {
        qWarning() << "TableView: the data source gave no cell for" << path;
        // The row keeps its place and later code can count on a cell for each visible path;
        // placeCells sets the frame without checking for null.
        cell = new TableViewCell;
    }
    // Below the indicators and headers.
    insertSubview(cell, backgroundView_ ? 1 : 0);
    // A reused cell may carry the state of its former row, so selection and separator are set each
    // time a cell is taken on.
    applySelection(cell, path);
    cell->setSeparatorVisible(separatorStyle_ != SeparatorStyle::None, separatorColor_);
    return cell;
}

// Moves the views still needed from the old map into a new one, creates the missing ones, and
// deletes those left behind. Section views are not pooled: one that scrolls away is built anew
// when it returns.
void TableView::placeSectionViews(std::map<int, View *> &views, bool header, const QRectF &visible)
{
    std::map<int, View *> kept;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section &section = sections_[s];
        const std::optional<QRectF> rect = sectionViewRect(section, header, visible);
        if (!rect)
            continue;
        View *view = nullptr;
        if (auto it = views.find(s); it != views.end()) {
            view = it->second;
            views.erase(it);
        } else {
            view = makeSectionView(s, section, header);
            // A section can have height without a view, such as the 35 point gap above an untitled
            // grouped section. Nothing is recorded for it, so the delegate is asked again on the
            // next pass.
            if (!view)
                continue;
            addSubview(view);
        }
        view->setFrame(*rect);
        // Cells added since the last pass must not cover the section views, so these are raised
        // each time.
        bringSubviewToFront(view);
        kept[s] = view;
    }
    for (auto &[s, view] : views) {
        view->removeFromSuperview();
        delete view;
    }
    views = std::move(kept);
}

// Gives the rectangle of a header or footer, or nothing when it has no height or is out of sight.
std::optional<QRectF> TableView::sectionViewRect(const Section &section, bool header, const QRectF &visible) const
{
    const double height = header ? section.header : section.footer;
    if (height <= 0)
        return std::nullopt;
    QRectF rect(0, header ? section.top : section.bottom() - section.footer, visible.width(), height);
    if (header && style_ == Style::Plain) {
        const double pinned = visible.top() + contentInset().top();
        // Holds the header at the visible top, but within its section, so the next section pushes
        // it out. For a section from 100 to 300 with a 22 point header and no footer, a visible
        // top of 150 puts the header at 150, and 290 puts it at 278, its last possible place. The
        // inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires.
        rect.moveTop(std::clamp(pinned, section.top, std::max(section.top, section.bottom() - section.footer - height)));
    }
    if (!rect.intersects(visible))
        return std::nullopt;
    return rect;
}

// A view from the delegate takes precedence over the title; with neither, the result is null. The
// returned view belongs to the table, and placeSectionViews deletes it when it goes out of sight.
View *TableView::makeSectionView(int s, const Section &section, bool header)
{
    View *view = tableDelegate_ ? (header ? tableDelegate_->viewForHeaderInSection(this, s)
                                          : tableDelegate_->viewForFooterInSection(this, s))
                                : nullptr;
    const QString title = header ? section.headerTitle : section.footerTitle;
    if (!view && !title.isEmpty())
        view = new SectionTitle(title, style_ == Style::Grouped, !header);
    return view;
}

// Starts afresh: running row animations are ended, all cells are pooled, section views are deleted
// and the selection is dropped. Unlike the setters, it rebuilds at once, so the geometry is
// current when it returns.
void TableView::reloadData()
{
    if (!leaving_.empty())
        finishRowAnimation();
    hideDeleteButton(false);
    for (auto &[path, cell] : visible_) {
        if (tableDelegate_)
            tableDelegate_->didEndDisplayingCell(this, cell, path);
        enqueue(cell);
    }
    // The map is cleared only after the loop, because enqueue does not touch it; until then it
    // holds cells that are pooled or already deleted.
    visible_.clear();
    for (auto *views : {&headers_, &footers_}) {
        for (auto &[s, view] : *views) {
            view->removeFromSuperview();
            delete view;
        }
        views->clear();
    }
    selected_.clear();
    rebuildGeometry();
    layoutRows();
}

// The paths come out in table order, since the map is sorted by path.
QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> paths;
    for (const auto &[path, cell] : visible_)
        paths.append(path);
    return paths;
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> cells;
    for (const auto &[path, cell] : visible_)
        cells.append(cell);
    return cells;
}

// Finds only rows on screen; null means the row is not shown, not that it does not exist.
TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    const auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (const auto &[path, c] : visible_)
        if (c == cell)
            return path;
    return std::nullopt;
}

View *TableView::headerViewForSection(int section) const
{
    const auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

View *TableView::footerViewForSection(int section) const
{
    const auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    // A scroll requested right after a setter would otherwise aim at the old row positions.
    if (needsReload_)
        rebuildGeometry();
    const QRectF rect = rectForRowAtIndexPath(indexPath);
    if (rect.isNull())
        return;
    const double h = bounds().height();
    double y = contentOffset().y();
    switch (position) {
    case ScrollPosition::None:
        scrollRectToVisible(rect, animated);
        return;
    // Insets are left free at the edge the row is aligned to. For Middle, a row from 440 to 484 in
    // a 400 point high table gives 462 - 200 = 262.
    case ScrollPosition::Top: y = rect.top() - contentInset().top(); break;
    case ScrollPosition::Middle: y = rect.center().y() - h / 2; break;
    case ScrollPosition::Bottom: y = rect.bottom() - h + contentInset().bottom(); break;
    }
    // Rows near either end cannot reach the requested position without scrolling past the content,
    // so the offset stops at the limit.
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (selected_.empty())
        return std::nullopt;
    // With several rows selected, this is the first in table order, not the one selected last.
    return *selected_.begin();
}

QList<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return QList<IndexPath>(selected_.begin(), selected_.end());
}

// Selection from code: the delegate's will and did methods are not called, unlike in selectByUser.
// The row may be off screen; applySelection marks its cell when it appears.
void TableView::selectRowAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position)
{
    if (!allowsMultipleSelection_) {
        // Iterates over a copy, because deselectRowAtIndexPath erases from the set.
        for (const IndexPath &old : std::set<IndexPath>(selected_))
            deselectRowAtIndexPath(old, animated);
    }
    selected_.insert(indexPath);
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    selected_.erase(indexPath);
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

// Selection by tap, with the delegate consulted. In multiple selection a tap on a selected row
// deselects it. The will methods may return another path, which is used instead, or none, which
// stops the change.
void TableView::selectByUser(const IndexPath &path)
{
    if (!allowsSelection_ && !allowsMultipleSelection_)
        return;
    // A delegate call may delete the table, so this guard is tested before members are used again.
    const QPointer<TableView> self(this);
    if (allowsMultipleSelection_ && selected_.count(path)) {
        const auto target = tableDelegate_ ? tableDelegate_->willDeselectRowAtIndexPath(this, path) : path;
        if (!self || !target)
            return;
        deselectRowAtIndexPath(*target, false);
        if (tableDelegate_)
            tableDelegate_->didDeselectRowAtIndexPath(this, *target);
        return;
    }
    const auto target = tableDelegate_ ? tableDelegate_->willSelectRowAtIndexPath(this, path) : path;
    if (!self || !target)
        return;
    if (!allowsMultipleSelection_) {
        for (const IndexPath &old : std::set<IndexPath>(selected_)) {
            // Tapping the row that is already selected does not deselect it first, but
            // didSelectRowAtIndexPath is still sent below.
            if (old == *target)
                continue;
            deselectRowAtIndexPath(old, false);
            if (tableDelegate_)
                tableDelegate_->didDeselectRowAtIndexPath(this, old);
            if (!self)
                return;
        }
    }
    selected_.insert(*target);
    if (TableViewCell *cell = cellForRowAtIndexPath(*target))
        cell->setSelected(true);
    if (tableDelegate_)
        tableDelegate_->didSelectRowAtIndexPath(this, *target);
}

// Climbs from the touched view to the direct child of the table and accepts it only if it is a
// cell in visible_. A cell still fading out after a row update is a child too, but has no path any
// more and gives null.
TableViewCell *TableView::cellOwningTouch(View *view) const
{
    for (View *v = view; v && v != this; v = v->superview())
        if (v->superview() == this)
            if (auto *cell = qobject_cast<TableViewCell *>(v))
                return visible_.empty() || !indexPathForCell(cell) ? nullptr : cell;
    return nullptr;
}

void TableView::touchesBegan(Touch &touch)
{
    touchDismissedDelete_ = false;
    touchedCell_ = nullptr;
    if (deleteRow_) {
        // A touch anywhere else puts the revealed button away instead of selecting.
        touchDismissedDelete_ = true;
        hideDeleteButton(true);
        return;
    }
    // A touch that halts a moving list only stops it. touchedCell_ stays null, so lifting the
    // finger selects nothing.
    if (touchStoppedScrolling())
        return;
    TableViewCell *cell = cellOwningTouch(touch.view());
    touchedCell_ = cell;
    if (cell && (allowsSelection_ || allowsMultipleSelection_))
        cell->setHighlighted(true);
}

// The highlight stays as it is while the finger moves; touchesEnded or touchesCancelled removes
// it.
void TableView::touchesMoved(Touch &) {}

void TableView::touchesEnded(Touch &)
{
    TableViewCell *cell = touchedCell_;
    // Cleared before selectByUser, whose delegate calls may reload or delete the table.
    touchedCell_ = nullptr;
    if (!cell || touchDismissedDelete_)
        return;
    cell->setHighlighted(false);
    // The path is looked up now rather than at touch-down, so a cell that moved in between selects
    // its current row, and one no longer shown selects nothing.
    if (const auto path = indexPathForCell(cell))
        selectByUser(*path);
}

void TableView::touchesCancelled(Touch &)
{
    if (touchedCell_)
        touchedCell_->setHighlighted(false);
    touchedCell_ = nullptr;
}

// Expressed as deleting all rows known from the last rebuild and inserting all rows reported now,
// so the row count may change. As no row of these sections survives, their selection is lost,
// whereas reloadRowsAtIndexPaths keeps it.
void TableView::reloadSections(const QList<int> &sections, RowAnimation animation)
{
    if (!dataSource_)
        return;
    QList<IndexPath> deleted;
    QList<IndexPath> inserted;
    for (int s : sections) {
        for (int r = 0; r < numberOfRowsInSection(s); ++r)
            deleted.append(IndexPath{s, r});
        const int rows = s < dataSource_->numberOfSectionsInTableView(this) ? dataSource_->numberOfRowsInSection(this, s) : 0;
        for (int r = 0; r < rows; ++r)
            inserted.append(IndexPath{s, r});
    }
    update(deleted, inserted, {}, animation);
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    update({}, {}, indexPaths, animation);
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    update({}, indexPaths, {}, animation);
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    update(indexPaths, {}, {}, animation);
}

// The common path of all row changes. Deleted and reloaded paths use the old numbering, inserted
// ones the new. The order matters: moves and start frames are taken from the old geometry, then
// the geometry is rebuilt and cells are placed, and only then does the animation set them back to
// where they started.
void TableView::update(const QList<IndexPath> &deleted, const QList<IndexPath> &inserted, const QList<IndexPath> &reloaded,
                       RowAnimation animation)
{
    if (!dataSource_)
        return;
    // Ends an earlier update first, since its leaving cells would otherwise mix with those of this
    // one.
    if (!leaving_.empty())
        finishRowAnimation();
    hideDeleteButton(false);
    // Stale geometry cannot serve as the state before the update, so there is nothing to compare
    // with.
    if (needsReload_) {
        reloadData();
        return;
    }
    const std::optional<RowMoves> moves = rowMoves(deleted, inserted);
    if (!moves) {
        reloadData();
        return;
    }
    const std::set<IndexPath> reloadedSet(reloaded.begin(), reloaded.end());
    // A copy, because rebuildGeometry replaces sections_ and the animation still needs the old
    // positions.
    const std::vector<Section> oldSections = sections_;
    std::map<TableViewCell *, QRectF> startFrames;
    const LeavingCells leaving = moveCellsAndSelection(*moves, reloadedSet, startFrames);

    rebuildGeometry();
    layoutRows();

    if (animation == RowAnimation::None) {
        // Without an animation there is no completion to pool these cells, so it happens here.
        for (auto &[cell, path] : leaving)
            enqueue(cell);
        return;
    }
    animateRowUpdate(*moves, reloadedSet, oldSections, startFrames, leaving, animation);
}

std::optional<TableView::RowMoves> TableView::rowMoves(const QList<IndexPath> &deleted, const QList<IndexPath> &inserted)
{
    // Where each surviving old row goes: in each section, the survivors fill the rows that were not
    // inserted, in order. The counts must agree with what the data source reports now.
    const int sectionCount = dataSource_->numberOfSectionsInTableView(this);
    if (sectionCount != int(sections_.size())) {
        qWarning() << "TableView: the number of sections changed from" << sections_.size() << "to" << sectionCount
                   << "in a row update; reloading everything";
        return std::nullopt;
    }
    RowMoves moves;
    for (int s = 0; s < sectionCount; ++s) {
        // Sets, so a path listed twice counts once in the check below.
        std::set<int> gone;
        std::set<int> added;
        for (const IndexPath &p : deleted)
            if (p.section == s)
                gone.insert(p.row);
        for (const IndexPath &p : inserted)
            if (p.section == s)
                added.insert(p.row);
        const int oldRows = numberOfRowsInSection(s);
        const int newRows = dataSource_->numberOfRowsInSection(this, s);
        if (newRows != oldRows - int(gone.size()) + int(added.size())) {
            qWarning() << "TableView: section" << s << "had" << oldRows << "rows, lost" << gone.size() << "and gained"
                       << added.size() << "but the data source now reports" << newRows << "; reloading everything";
            return std::nullopt;
        }
        int n = 0;
        for (int r = 0; r < oldRows; ++r) {
            if (gone.count(r))
                continue;
            // Skips the places taken by inserted rows. With 5 rows, row 1 deleted and a row
            // inserted at 0, the count stays 5; old row 0 goes to 1, old row 2 to 2, and rows 3
            // and 4 keep their numbers.
            while (added.count(n))
                ++n;
            moves.oldToNew[IndexPath{s, r}] = IndexPath{s, n};
            moves.newToOld[IndexPath{s, n}] = IndexPath{s, r};
            ++n;
        }
    }
    return moves;
}

// Gives surviving cells and selected rows their new paths and returns the cells that must go. A
// reloaded row loses its cell, so layoutRows asks for a new one, but keeps its selection because
// the row itself survives.
TableView::LeavingCells TableView::moveCellsAndSelection(const RowMoves &moves, const std::set<IndexPath> &reloaded,
                                                         std::map<TableViewCell *, QRectF> &startFrames)
{
    // Cells of deleted and reloaded rows leave; the others follow their rows.
    std::map<IndexPath, TableViewCell *> kept;
    LeavingCells leaving;
    for (auto &[path, cell] : visible_) {
        const auto to = moves.oldToNew.find(path);
        if (to == moves.oldToNew.end() || reloaded.count(path)) {
            leaving.emplace_back(cell, path);
            continue;
        }
        kept[to->second] = cell;
    }
    std::set<IndexPath> selected;
    for (const IndexPath &p : selected_)
        if (const auto to = moves.oldToNew.find(p); to != moves.oldToNew.end())
            selected.insert(to->second);
    selected_ = std::move(selected);
    for (auto &[path, cell] : kept)
        startFrames[cell] = cell->frame();
    // Replaced before the delegate is called, so lookups from it find the new paths. The leaving
    // cells are still subviews but in neither the map nor the pool, so they cannot be dequeued
    // while they fade out.
    visible_ = std::move(kept);
    for (auto &[cell, path] : leaving)
        if (tableDelegate_)
            tableDelegate_->didEndDisplayingCell(this, cell, path);
    return leaving;
}

void TableView::animateRowUpdate(const RowMoves &moves, const std::set<IndexPath> &reloaded, const std::vector<Section> &oldSections,
                                 const std::map<TableViewCell *, QRectF> &startFrames, const LeavingCells &leaving,
                                 RowAnimation animation)
{
    // Every visible row slides from where it was (or would have been) to its new place; inserted
    // and reloaded rows fade in, deleted ones fade (or slide) out where they were.
    struct Move
    {
        TableViewCell *cell;
        QRectF to;
        double alpha;
    };
    std::vector<Move> animated;
    // Cells already stand at their final frames after layoutRows; here they are put back to their
    // starting state without that step being animated itself.
    View::performWithoutAnimation([&] {
        for (auto &[path, cell] : visible_) {
            const QRectF to = cell->frame();
            QRectF from = to;
            double alphaFrom = 1;
            const auto old = moves.newToOld.find(path);
            const bool fresh = old == moves.newToOld.end() || reloaded.count(old->second);
            if (fresh) {
                alphaFrom = 0;
                if (animation == RowAnimation::Left)
                    from.translate(-to.width(), 0);
                else if (animation == RowAnimation::Right)
                    from.translate(to.width(), 0);
            } else if (auto start = startFrames.find(cell); start != startFrames.end()) {
                from = start->second;
            } else {
                // This row was off screen before, so its start is worked out from the old
                // geometry. If row 0 of 44 points is deleted, old row 10 starts at 440 and slides
                // up to 396.
                from = rowRect(oldSections, old->second);
            }
            // Rows that neither move nor fade need no animation.
            if (from == to && alphaFrom == 1)
                continue;
            cell->setFrame(from);
            cell->setAlpha(alphaFrom);
            animated.push_back(Move{cell, to, 1});
        }
        for (auto &[cell, path] : leaving) {
            QRectF to = cell->frame();
            if (animation == RowAnimation::Left)
                to.translate(-to.width(), 0);
            else if (animation == RowAnimation::Right)
                to.translate(to.width(), 0);
            else if (animation == RowAnimation::Top || animation == RowAnimation::Bottom || animation == RowAnimation::Automatic)
                to.setHeight(0);
            animated.push_back(Move{cell, to, 0});
            // Held here until finishRowAnimation pools them.
            leaving_.push_back(cell);
            // Leaving rows pass under the rows sliding over them.
            sendSubviewToBack(cell);
        }
        if (backgroundView_)
            sendSubviewToBack(backgroundView_);
    });
    // Each update gets its own number. The completion of an earlier animation then finds a
    // different one and does not pool the leaving cells of a newer update too soon.
    const quint64 generation = ++rowAnimationGeneration_;
    const QPointer<TableView> self(this);
    // The animation block refers to the local list and so must run before this call returns; the
    // completion comes later and holds only copies, with a guard in case the table is gone.
    View::animateWithDuration(kRowAnimationDuration, 0, AnimationOption::AllowUserInteraction, [&] {
        for (const Move &m : animated) {
            m.cell->setFrame(m.to);
            m.cell->setAlpha(m.alpha);
        }
    }, [self, generation](bool) {
        if (self && self->rowAnimationGeneration_ == generation)
            self->finishRowAnimation();
    });
}

void TableView::finishRowAnimation()
{
    // Cells that left go to the pool now (taking them out of the tree ends their animations).
    const auto leaving = std::move(leaving_);
    leaving_.clear();
    for (TableViewCell *cell : leaving) {
        // The cells were faded to 0; without this they would be invisible when reused.
        View::performWithoutAnimation([cell] { cell->setAlpha(1); });
        enqueue(cell);
    }
    layoutRows();
}

std::optional<IndexPath> TableView::indexPathShowingDeleteButton() const
{
    return deleteRow_;
}

// Does nothing if the data source refuses editing or the row is not on screen. Just one row shows
// a button at a time, so one already open is closed without animation first.
void TableView::showDeleteButton(const IndexPath &indexPath)
{
    if (!dataSource_ || !dataSource_->canEditRowAtIndexPath(this, indexPath))
        return;
    TableViewCell *cell = cellForRowAtIndexPath(indexPath);
    if (!cell)
        return;
    hideDeleteButton(false);
    deleteRow_ = indexPath;
    deleteCell_ = cell;
    const QString title = tableDelegate_ ? tableDelegate_->titleForDeleteConfirmationButtonForRowAtIndexPath(this, indexPath)
                                         : QStringLiteral("Delete");
    const Image image = tableDelegate_ ? tableDelegate_->imageForDeleteConfirmationButtonForRowAtIndexPath(this, indexPath) : Image();
    const QColor colour = tableDelegate_ ? tableDelegate_->colorForDeleteConfirmationButtonForRowAtIndexPath(this, indexPath)
                                         : QColor(255, 59, 48);
    auto *button = new DeleteButton(title, image, colour);
    const double w = cell->bounds().width();
    // Placed just beyond the cell's right edge. In a 320 point cell it spans 320 to 402; shifting
    // the bounds by 82 shows the range 82 to 402 and so brings it into view.
    button->setFrame(QRectF(w, 0, kDeleteButtonWidth, cell->bounds().height()));
    cell->addSubview(button);
    deleteButton_ = button;
    button->addTarget(this, [this](Control *) {
        // Copied first, because hideDeleteButton resets deleteRow_. The button is gone before the
        // data source is called, which may well update the rows from there; the table itself
        // removes no row here.
        const auto path = deleteRow_;
        hideDeleteButton(false);
        if (path && dataSource_)
            dataSource_->commitEditingStyle(this, TableViewCell::EditingStyle::Delete, *path);
    }, Control::TouchUpInside);
    // The row's content slides aside (towards the leading edge) to uncover the button.
    const double shift = kDeleteButtonWidth;
    View::animateWithDuration(kDeleteSlideDuration, 0, AnimationOption::AllowUserInteraction, [cell, shift] {
        cell->setBounds(QRectF(QPointF(shift, 0), cell->bounds().size()));
    });
}

// Forgets the row, cell and button at once, and only the slide and the removal may come later. A
// second call during the slide therefore returns early, and a new button can be shown meanwhile.
void TableView::hideDeleteButton(bool animated)
{
    if (!deleteRow_)
        return;
    deleteRow_.reset();
    // Guarded pointers, since the cell or the button may be deleted before the slide ends.
    QPointer<TableViewCell> cell(deleteCell_);
    QPointer<Control> button(deleteButton_);
    deleteCell_ = nullptr;
    deleteButton_ = nullptr;
    auto removeButton = [button] {
        if (!button)
            return;
        button->removeFromSuperview();
        // The button may be in the middle of sending its tap: delete it once that returns.
        Clock::shared().schedule(0, [button] { delete button.data(); });
    };
    // The cell was pooled or deleted in the meantime, so there is nothing to slide back.
    if (!cell) {
        removeButton();
        return;
    }
    auto slideBack = [cell] { cell->setBounds(QRectF(QPointF(), cell->bounds().size())); };
    if (!animated) {
        View::performWithoutAnimation(slideBack);
        removeButton();
        return;
    }
    View::animateWithDuration(kDeleteSlideDuration, 0, AnimationOption::AllowUserInteraction, slideBack,
                              [removeButton](bool) { removeButton(); });
}

} // namespace kit
