#pragma once

#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokenPositioning.h"

#include "kit/text/Label.h"
#include "kit/controls/Control.h"

#include <QFont>
#include <QPointF>
#include <QPointer>

class TokenButtonDelegate;

// A word or letter token of the token board: a rounded tile with a centred white title that the
// learner taps or drags. It reports taps and drags to its delegate (the board), which moves it.
// Main thread only.
class TokenButton : public kit::Control, public TokenPositioning
{
    Q_OBJECT
public:
    // How far (in x and in y) a finger may wander before a touch counts as a drag.
    static constexpr double kTapTolerance = 3;

    TokenButton(const QRectF &frame, const QFont &font);
    ~TokenButton() override;

    // Rounds the corners (radius 4) and adds the title label the size of the bounds.
    void loadView();

    kit::Label *titleLabel() const { return titleLabel_; }
    kit::Label *getTitleLabel() const { return titleLabel_; }
    QString getText() const;
    // Animated: a 0.3 s cross dissolve of the title. The token keeps its size.
    void setText(const QString &text, bool animated);
    QFont font() const { return font_; }

    // Not owned: the board outlives its tokens' touches, and clears this when it goes first.
    TokenButtonDelegate *delegate() const { return delegate_; }
    void setDelegate(TokenButtonDelegate *delegate) { delegate_ = delegate; }

    // The token sits in the answer.
    bool isMoved() const { return isMoved_; }
    void setIsMoved(bool moved) { isMoved_ = moved; }
    // The current touch has dragged the token.
    bool wasMoved() const { return wasMoved_; }
    void setWasMoved(bool moved) { wasMoved_ = moved; }
    // The answer slot it covers while in the answer, and the source slot it was made on; both weak,
    // so a slot that was deleted reads as null.
    TokenPlaceholderView *currentTokenPlaceholderView() const { return currentSlot_; }
    void setCurrentTokenPlaceholderView(TokenPlaceholderView *slot) { currentSlot_ = slot; }
    TokenPlaceholderView *originalTokenPlaceholderView() const { return originalSlot_; }
    void setOriginalTokenPlaceholderView(TokenPlaceholderView *slot) { originalSlot_ = slot; }
    // Touch point minus the token's origin when the touch began, and the touch point then (in the
    // token's superview).
    QPointF deltaMovePoint() const { return deltaMovePoint_; }
    void setDeltaMovePoint(const QPointF &point) { deltaMovePoint_ = point; }
    QPointF beginTouchPoint() const { return beginTouchPoint_; }
    void setBeginTouchPoint(const QPointF &point) { beginTouchPoint_ = point; }

    TokenPosition tokenPosition() const override { return position_; }
    void setTokenPosition(const TokenPosition &position) override { position_ = position; }

    void touchesBegan(kit::Touch &touch) override;
    void touchesMoved(kit::Touch &touch) override;
    void touchesEnded(kit::Touch &touch) override;
    void touchesCancelled(kit::Touch &touch) override;

private:
    QFont font_;
    QPointer<kit::Label> titleLabel_;
    TokenButtonDelegate *delegate_ = nullptr;
    bool isMoved_ = false;
    bool wasMoved_ = false;
    QPointer<TokenPlaceholderView> currentSlot_;
    QPointer<TokenPlaceholderView> originalSlot_;
    QPointF deltaMovePoint_;
    QPointF beginTouchPoint_;
    TokenPosition position_;
};
