#pragma once

#include "kit/views/View.h"

#include <QColor>
#include <QString>

namespace kit {

class TableView;

// One row of a table: a content view for the row's own subviews, background and selected
// background views, an accessory at the trailing edge, and a title (and detail) drawn in the
// text label slot. Tables reuse cells by their reuse identifier as rows scroll in and out.
class TableViewCell : public View
{
    Q_OBJECT
public:
    // Where the built-in title and detail go.
    enum class Style { Default, Value1, Subtitle };
    // The built-in accessories.
    enum class AccessoryType { None, DisclosureIndicator, Checkmark };
    // Whether the selected background shows when the row is selected.
    enum class SelectionStyle { None, Default };
    // What a swipe on the row offers.
    enum class EditingStyle { None, Delete };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    ~TableViewCell() override;

    QString reuseIdentifier() const { return reuseIdentifier_; }
    Style style() const { return style_; }
    // Subviews of a row go in here; it shrinks to leave room for the accessory.
    View *contentView() const { return contentView_; }

    // The row's title and detail. The text label slot draws them until a label view is put in it.
    QString text() const { return text_; }
    void setText(const QString &text);
    QString detailText() const { return detailText_; }
    void setDetailText(const QString &text);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &colour);
    // The view showing the title inside the content view; replace it with a richer label view.
    View *textLabel() const { return textLabel_; }
    void setTextLabel(View *label);

    // Behind the content; owned. Replacing deletes the previous one.
    View *backgroundView() const { return backgroundView_; }
    void setBackgroundView(View *view);
    // Shown instead of the background while the row is selected or highlighted; a light grey by default.
    View *selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(View *view);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);

    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    // The colour of the built-in check mark (the platform's blue by default).
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor &colour);
    // A custom accessory (a switch...) replaces the built-in one; owned.
    View *accessoryView() const { return accessoryView_; }
    void setAccessoryView(View *view);

    // Rows that colour their own views by state override these and call the base first.
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Called before the table hands the cell out again; reset per-row state here.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    friend class TableView;
    void updateSelectionViews();
    void setSeparatorVisible(bool visible, const QColor &colour);

    QString reuseIdentifier_;
    Style style_;
    View *contentView_ = nullptr;
    View *textLabel_ = nullptr;
    View *backgroundView_ = nullptr;
    View *selectedBackgroundView_ = nullptr;
    View *accessoryView_ = nullptr;
    View *builtInAccessory_ = nullptr;
    View *separator_ = nullptr;
    QString text_;
    QString detailText_;
    QColor textColor_ = Qt::black;
    QColor tintColor_ = QColor(0, 122, 255);
    AccessoryType accessoryType_ = AccessoryType::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace kit
