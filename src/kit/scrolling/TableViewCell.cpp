/*
 * Builds a table row from stacked views and keeps their frames and visibility in step with the
 * row's state. The setters for replaceable parts remove and delete the old view, add the new one
 * and ask for layout. Selection and highlight only change flags, which updateSelectionViews turns
 * into the background that shows. layoutSubviews sizes everything from the cell's bounds, taking
 * the accessory first because its width decides what is left for the content. The built-in title
 * view keeps no text of its own but reads the cell whenever it draws, so the text setters only ask
 * for a redraw.
 */
#include "kit/scrolling/TableViewCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {

constexpr double kMargin = 15;
constexpr double kAccessoryWidth = 33;

// The title slot until a label view replaces it: draws the cell's title and detail by its style.
class CellText : public View
{
public:
    explicit CellText(TableViewCell *cell) : cell_(cell) { setUserInteractionEnabled(false); }

    void draw(QPainter &painter, const QRectF &rect) override
    {
        // The margins are taken inside the drawing, so the view itself can fill the content view:
        // a width of 287 leaves 287 - 15 - 8 = 264 for text.
        const QRectF r = rect.adjusted(kMargin, 0, -8, 0);
        QFont title;
        title.setPixelSize(17);
        QFont detail;
        detail.setPixelSize(cell_->style() == TableViewCell::Style::Subtitle ? 12 : 17);
        const bool rtl = isRightToLeft();
        const Qt::Alignment lead = (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment trail = (rtl ? Qt::AlignLeft : Qt::AlignRight);
        painter.setRenderHint(QPainter::TextAntialiasing);
        switch (cell_->style()) {
        case TableViewCell::Style::Default:
            painter.setFont(title);
            painter.setPen(cell_->textColor());
            painter.drawText(r, lead | Qt::AlignVCenter, elided(cell_->text(), title, r.width()));
            break;
        case TableViewCell::Style::Value1:
            // The detail is drawn at full length while the title is cut to 65% of the width, 171.6
            // of 264, so a long title gives way first.
            painter.setFont(detail);
            painter.setPen(QColor(142, 142, 147));
            painter.drawText(r, trail | Qt::AlignVCenter, cell_->detailText());
            painter.setFont(title);
            painter.setPen(cell_->textColor());
            painter.drawText(r, lead | Qt::AlignVCenter, elided(cell_->text(), title, r.width() * 0.65));
            break;
        case TableViewCell::Style::Subtitle: {
            // At a height of 44 the title gets the upper 24.64 and the detail the lower 19.36;
            // aligning one to the bottom and the other to the top keeps the two lines together at
            // the split.
            const QRectF top(r.left(), r.top(), r.width(), r.height() * 0.56);
            const QRectF bottom(r.left(), top.bottom(), r.width(), r.height() - top.height());
            painter.setFont(title);
            painter.setPen(cell_->textColor());
            painter.drawText(top, lead | Qt::AlignBottom, elided(cell_->text(), title, r.width()));
            painter.setFont(detail);
            painter.setPen(QColor(110, 110, 115));
            painter.drawText(bottom, lead | Qt::AlignTop, elided(cell_->detailText(), detail, r.width()));
            break;
        }
        }
    }

private:
    static QString elided(const QString &text, const QFont &font, double width)
    {
        return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    }
    TableViewCell *cell_;
};

// The built-in accessories: a grey chevron or a tinted check mark.
class AccessoryGlyph : public View
{
public:
    AccessoryGlyph(TableViewCell::AccessoryType type) : View(QRectF(0, 0, 20, 20)), type_(type)
    {
        setUserInteractionEnabled(false);
    }
    void draw(QPainter &painter, const QRectF &rect) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF c = rect.center();
        QPainterPath path;
        if (type_ == TableViewCell::AccessoryType::DisclosureIndicator) {
            painter.setPen(QPen(QColor(199, 199, 204), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(c + QPointF(-3, -6.5));
            path.lineTo(c + QPointF(3, 0));
            path.lineTo(c + QPointF(-3, 6.5));
        } else {
            // The tint is looked up at drawing time, so a new colour needs only a redraw. This
            // relies on the glyph being a direct subview of the cell; under any other parent the
            // default blue is used.
            const auto *cell = qobject_cast<const TableViewCell *>(superview());
            painter.setPen(QPen(cell ? cell->tintColor() : QColor(0, 122, 255), 2.4, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            path.moveTo(c + QPointF(-6.5, 0.5));
            path.lineTo(c + QPointF(-2, 5));
            path.lineTo(c + QPointF(7, -6));
        }
        painter.drawPath(path);
    }

private:
    TableViewCell::AccessoryType type_;
};

} // namespace

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier)
    : reuseIdentifier_(reuseIdentifier), style_(style)
{
    setBackgroundColor(Qt::white);
    // The content view has to be in place before the selected background is set, because that
    // setter inserts its view just below it.
    contentView_ = new View;
    addSubview(contentView_);
    textLabel_ = new CellText(this);
    contentView_->addSubview(textLabel_);
    auto *selected = new View;
    selected->setBackgroundColor(QColor(217, 217, 217));
    setSelectedBackgroundView(selected);
    separator_ = new View;
    separator_->setUserInteractionEnabled(false);
    separator_->setBackgroundColor(QColor(200, 199, 204));
    addSubview(separator_);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setText(const QString &text)
{
    text_ = text;
    textLabel_->setNeedsDisplay();
}

void TableViewCell::setDetailText(const QString &text)
{
    detailText_ = text;
    textLabel_->setNeedsDisplay();
}

void TableViewCell::setTextColor(const QColor &colour)
{
    textColor_ = colour;
    textLabel_->setNeedsDisplay();
}

void TableViewCell::setTextLabel(View *label)
{
    // Setting the label that is already there must stop here, or the code below would delete it
    // and then add it again.
    if (label == textLabel_)
        return;
    if (textLabel_) {
        textLabel_->removeFromSuperview();
        delete textLabel_;
    }
    textLabel_ = label;
    if (label)
        contentView_->addSubview(label);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(View *view)
{
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
        delete backgroundView_;
    }
    backgroundView_ = view;
    if (view)
        insertSubview(view, 0);
    // The row may already be selected or highlighted when the view arrives, so its visibility is
    // settled now and not at the next state change.
    updateSelectionViews();
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(View *view)
{
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
        delete selectedBackgroundView_;
    }
    selectedBackgroundView_ = view;
    if (view)
        insertSubviewBelow(view, contentView_);
    updateSelectionViews();
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    selectionStyle_ = style;
    updateSelectionViews();
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    if (accessoryType_ == type)
        return;
    accessoryType_ = type;
    if (builtInAccessory_) {
        builtInAccessory_->removeFromSuperview();
        delete builtInAccessory_;
        // Cleared because no new glyph follows when the type is None, and the layout and tint code
        // test this pointer.
        builtInAccessory_ = nullptr;
    }
    if (type != AccessoryType::None) {
        builtInAccessory_ = new AccessoryGlyph(type);
        addSubview(builtInAccessory_);
    }
    setNeedsLayout();
    // Laid out at once, so the new glyph has its place and the content view its new width when the
    // setter returns.
    layoutIfNeeded();
}

void TableViewCell::setTintColor(const QColor &colour)
{
    tintColor_ = colour;
    if (builtInAccessory_)
        builtInAccessory_->setNeedsDisplay();
}

void TableViewCell::setAccessoryView(View *view)
{
    if (accessoryView_ == view)
        return;
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
        delete accessoryView_;
    }
    accessoryView_ = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
    layoutIfNeeded();
}

// The change is immediate whatever the animation argument says; the same holds for highlighting.
void TableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    updateSelectionViews();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    updateSelectionViews();
}

// Uses the virtual setters, so rows that override them to colour their own views are reset too.
// Text, accessory and background views stay as the last row left them, and whoever fills the cell
// must set them again.
void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
    setAlpha(1);
}

void TableViewCell::updateSelectionViews()
{
    const bool show = selectionStyle_ != SelectionStyle::None && (selected_ || highlighted_);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setHidden(!show);
    // The normal background gives way only when there is a selected one to replace it; with none
    // set, it stays visible even in a selected row.
    if (backgroundView_)
        backgroundView_->setHidden(show && selectedBackgroundView_);
}

void TableViewCell::setSeparatorVisible(bool visible, const QColor &colour)
{
    separator_->setHidden(!visible);
    separator_->setBackgroundColor(colour);
}

void TableViewCell::layoutSubviews()
{
    // Laid out left to right; a cell laid out right to left shows it mirrored.
    const QRectF b(QPointF(), bounds().size());
    // A custom accessory wins over the built-in one, which is only hidden and not deleted, so it
    // comes back once the custom view is set to null.
    View *accessory = accessoryView_ ? accessoryView_ : (accessoryType_ != AccessoryType::None ? builtInAccessory_ : nullptr);
    if (builtInAccessory_)
        builtInAccessory_->setHidden(accessoryView_ != nullptr);
    double trailing = 0;
    if (accessory) {
        const QSizeF size = accessory->frame().size();
        // In a cell 320 wide, a custom view of width 50 takes 65 and starts at 255, exactly where
        // the content ends. The built-in glyph of width 20 reserves 33, leaving 287 for the
        // content, and starts at 287 + 6.5 - 4 = 289.5.
        trailing = accessoryView_ ? size.width() + kMargin : kAccessoryWidth;
        const double x = accessoryView_ ? b.width() - kMargin - size.width()
                                        : b.width() - kAccessoryWidth + (kAccessoryWidth - size.width()) / 2 - 4;
        accessory->setFrame(QRectF(x, (b.height() - size.height()) / 2, size.width(), size.height()));
    }
    contentView_->setFrame(QRectF(0, 0, b.width() - trailing, b.height()));
    if (textLabel_)
        textLabel_->setFrame(QRectF(QPointF(), contentView_->bounds().size()));
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(b);
    const double hairline = 0.5;
    separator_->setFrame(QRectF(kMargin, b.height() - hairline, b.width() - kMargin, hairline));
    // Repeated on each layout because accessories and other subviews may have been added since,
    // and would otherwise lie above the line.
    bringSubviewToFront(separator_);
}

} // namespace kit
