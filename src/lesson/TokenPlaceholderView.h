#pragma once

#include "lesson/TokenPositioning.h"

#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QFont>
#include <QPointer>


// The rounded slot of the token board that a token comes from or goes to. A source slot shows
// where a token left; an answer slot shows where a token may go; fixed answer slots may show a
// word of their own.
class TokenPlaceholderView : public kit::View, public TokenPositioning
{
    Q_OBJECT
public:
    explicit TokenPlaceholderView(const QRectF &frame = QRectF());
    // A new slot of no size; the caller adds it to a view.
    static TokenPlaceholderView *view();

    // Rounds the corners (radius 4).
    void loadView();

    // The slot's own title, made by the first setText; null before.
    kit::Label *titleLabel() const { return titleLabel_; }
    // Shows a white, centred text over the slot that follows the slot's size.
    void setText(const QString &text, const QFont &font);

    TokenPosition tokenPosition() const override { return position_; }
    void setTokenPosition(const TokenPosition &position) override { position_ = position; }

private:
    QPointer<kit::Label> titleLabel_;
    TokenPosition position_;
};
