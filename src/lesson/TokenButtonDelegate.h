#pragma once

#include <QPointF>

class TokenButton;

// Hears what the learner's finger does to a TokenButton (the token board).
class TokenButtonDelegate
{
public:
    virtual ~TokenButtonDelegate() = default;
    // A touch ended without dragging the token (a wobble of up to 3 points still counts).
    virtual void didTapTokenButton(TokenButton *token) = 0;
    // A touch began on the token, taps included.
    virtual void didBeginMoveForTokenButton(TokenButton *token) = 0;
    // The finger moved: `point` is the origin the token should take to keep its grip offset.
    virtual void didMoveTokenButton(TokenButton *token, const QPointF &point) = 0;
    // A touch that dragged the token ended.
    virtual void didEndMoveForTokenButton(TokenButton *token) = 0;
    // The system took the touch away (a tap or a drag): the token must not be left where the finger
    // was, nor count as dropped anywhere.
    virtual void didCancelMoveForTokenButton(TokenButton *token) = 0;
};
