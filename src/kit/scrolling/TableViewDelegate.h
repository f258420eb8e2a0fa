#pragma once

#include "kit/images/Image.h"
#include "kit/scrolling/IndexPath.h"
#include "kit/scrolling/ScrollViewDelegate.h"

#include <QColor>
#include <QString>
#include <optional>

namespace kit {

class TableView;
class TableViewCell;
class View;

// What a table asks and tells its owner beyond the data: row and section heights (negative: the
// table's own height), header and footer views, selection (which may be redirected or refused)
// and cells coming and going. It hears the scroll view's events too.
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual double heightForRowAtIndexPath(TableView *, const IndexPath &) { return -1; }
    virtual double heightForHeaderInSection(TableView *, int) { return -1; }
    virtual double heightForFooterInSection(TableView *, int) { return -1; }
    // The table takes the view; nullptr: the title from the data source, if any.
    virtual View *viewForHeaderInSection(TableView *, int) { return nullptr; }
    virtual View *viewForFooterInSection(TableView *, int) { return nullptr; }

    virtual void willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}
    virtual void didEndDisplayingCell(TableView *, TableViewCell *, const IndexPath &) {}

    // Return another row to select that one instead, or nothing to refuse.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView *, const IndexPath &indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView *, const IndexPath &) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView *, const IndexPath &indexPath) { return indexPath; }
    virtual void didDeselectRowAtIndexPath(TableView *, const IndexPath &) {}

    // The delete button's title.
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView *, const IndexPath &) { return QStringLiteral("Delete"); }
    // A picture shown centred on the delete button instead of its title (a null image: the title),
    // and the button's colour.
    virtual Image imageForDeleteConfirmationButtonForRowAtIndexPath(TableView *, const IndexPath &) { return Image(); }
    virtual QColor colorForDeleteConfirmationButtonForRowAtIndexPath(TableView *, const IndexPath &) { return QColor(255, 59, 48); }
};

} // namespace kit
