// The layout of token views: flowing lines for word tokens, a grid of equal cells for letters.

#include "lesson/TokensViewController.h"

#include "toolkit/views/ViewIOUtilities.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace {

// Floors both coordinates, so (10.7, -0.2) becomes (10, -1): a negative value moves away from
// zero.
QPointF roundedDown(const QPointF &point)
{
    return QPointF(std::floor(point.x()), std::floor(point.y()));
}

// The whole position is read, changed and written back, so the fields other than row and column
// keep their values. A view that is not a TokenPositioning is skipped here but still gets laid
// out.
void recordPlace(kit::View *view, int row, int column)
{
    if (auto *positioned = dynamic_cast<TokenPositioning *>(view)) {
        TokenPosition position = positioned->tokenPosition();
        position.row = row;
        position.column = column;
        positioned->setTokenPosition(position);
    }
}

// Into the wrapper at its present frame, then into the parent keeping its place on screen.
void placeInParent(kit::View *view, kit::View *wrapper, kit::View *parent)
{
    wrapper->addSubview(view);
    IOUtilities::moveToSuperview(view, parent);
}

// Lines are measured in the wrapper's coordinates; an update pass then offsets each origin by the
// wrapper's place in the parent, where placed views live, so it breaks lines where the first pass did.
void flowingLayout(const QList<kit::View *> &views, const TokenPositioningConfig &config)
{
    kit::View *wrapper = config.wrapperView();
    kit::View *parent = config.parentView();
    const double width = wrapper->bounds().width();
    const double p = config.padding();
    const double mw = config.margin().width();
    const double mh = config.margin().height();
    const int alignment = config.alignment();
    const QPointF wrapperOrigin = config.isUpdate() ? IOUtilities::getAbsoluteFrameInView(wrapper, parent).topLeft()
                                                    : QPointF();
    int row = 0;
    int column = 0;
    QPointF cursor(0, 0);
    bool lineStart = true;
    bool newLine = false;
    for (kit::View *view : views) {
        const QSizeF size = TokensViewController::roundedUp(view->bounds().size());
        const double sw = size.width() + mw;
        const double sh = size.height() + mh;
        if (!lineStart) {
            // Alignment 2 fills a line leftwards, and the cursor holds the left edge of the last
            // view. With width 300, padding 10, margin 5 and views 80 wide, the edges are 210, 125
            // and 40; the fourth would be at -45, below the padding, so it starts a new line.
            if (alignment == 2) {
                cursor.rx() -= sw;
                newLine = cursor.x() < p;
            } else if (alignment == 0 || alignment == 1) {
                // Filling rightwards, the cursor is already past the last view and its margin.
                // With width 200, padding 10, margin 5 and views 60 wide, the first two stand at
                // 10 and 75; the third would need 140 + 60 + 10 = 210, so it wraps.
                newLine = cursor.x() + size.width() + p > width;
            }
            if (newLine) {
                column = 0;
                ++row;
                lineStart = true;
            }
        }
        QPointF place = cursor;
        if (lineStart) {
            double x = 0;
            if (alignment == 0 || alignment == 1)
                x = p;
            else if (alignment == 2)
                x = width - size.width() - p;
            // The first view of a line sets the line's y from its own height; the others take that
            // y over through the cursor.
            place = QPointF(x, p + row * sh);
        }
        recordPlace(view, row, column);
        // A view that was never placed goes into the wrapper first, so it takes wrapper coordinates.
        const bool firstPlacement = !config.isUpdate() || !view->superview();
        IOUtilities::setOrigin(view, roundedDown(firstPlacement ? place : place + wrapperOrigin));
        if (firstPlacement) {
            IOUtilities::setSize(view, size);
            placeInParent(view, wrapper, parent);
        }
        ++column;
        // Leftward filling needs the width of the next view, so the cursor stays on this view's
        // left edge and the subtraction waits for the next turn.
        cursor = alignment == 2 ? place : QPointF(place.x() + sw, place.y());
        lineStart = false;
    }
}

// Needs a list that is not empty, because the first view's size is used for every cell;
// positionTokenViews sees to that.
void gridLayout(const QList<kit::View *> &views, const TokenPositioningConfig &config)
{
    kit::View *wrapper = config.wrapperView();
    kit::View *parent = config.parentView();
    const qsizetype count = views.size();
    const QSizeF cell = views.first()->bounds().size();
    const QSizeF cellRounded = TokensViewController::roundedUp(cell);
    const double width = wrapper->bounds().width();
    const double p = config.padding();
    const double mw = config.margin().width();
    const double pitch = cell.width() + mw;
    // At least one cell a row: a token wider than the row gets a row of its own.
    const qsizetype perRow = pitch > 0 ? std::max<qsizetype>(1, qsizetype(std::floor((width - 2 * p + mw) / pitch))) : 1;
    // The last cell of a row has no margin after it. With width 320, padding 10, cells 40 and
    // margin 8, (320 - 20 + 8) / 48 gives 6 cells, a full row of 280 and an inset of 20. A last
    // row of 2 cells is 88 wide, so it is shifted by 96 when centred and by 192 with alignment 2.
    const double fullRow = perRow * pitch - mw;
    const double inset = (width - fullRow) / 2;
    const qsizetype rows = (count + perRow - 1) / perRow;
    // Either condition mirrors the views inside each row, not the order of the rows: three views
    // fill columns 0, 1, 2 as third, second, first. The recorded column still counts from the
    // left.
    const bool reversed = config.alignment() == 2 || config.animationDirection() == 1;
    for (qsizetype r = 0; r < rows; ++r) {
        const qsizetype inRow = std::min(count - r * perRow, perRow);
        const double rowWidth = inRow * pitch - mw;
        double offset = 0;
        if (config.alignment() == 1)
            offset = (fullRow - rowWidth) / 2;
        else if (config.alignment() == 2)
            offset = fullRow - rowWidth;
        const double x0 = inset + offset;
        for (qsizetype c = 0; c < inRow; ++c) {
            kit::View *view = views[r * perRow + (reversed ? inRow - 1 - c : c)];
            recordPlace(view, int(r), int(c));
            view->setFrame(QRectF(roundedDown(QPointF(x0 + c * pitch, r * pitch)), cellRounded));
            placeInParent(view, wrapper, parent);
        }
    }
    if (rows >= 2 && config.stickyMargin() == 1) {
        // Lifts the whole grid so that its last row stands where a single row would: three rows of
        // cells 40 wide with margin 8 rise by 96.
        const double rise = (rows - 1) * (cellRounded.width() + mw);
        for (kit::View *view : views)
            IOUtilities::decrementAttribute(view, IOUtilities::FrameY, rise);
    }
}

} // namespace

// Null views are dropped before the layout, so they leave no gap in rows or columns. A style other
// than 0 or 1 leaves the views untouched.
void TokensViewController::positionTokenViews(const QList<kit::View *> &views, const TokenPositioningConfig &config)
{
    if (!config.wrapperView() || !config.parentView())
        return;
    QList<kit::View *> present;
    std::copy_if(views.begin(), views.end(), std::back_inserter(present), [](kit::View *view) { return view != nullptr; });
    if (present.isEmpty())
        return;
    if (config.style() == 1)
        flowingLayout(present, config);
    else if (config.style() == 0)
        gridLayout(present, config);
}
