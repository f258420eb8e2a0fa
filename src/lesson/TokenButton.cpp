#include "lesson/TokenButton.h"

#include "lesson/TokenButtonDelegate.h"

#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/gestures/Touch.h"
#include "kit/text/Label.h"

#include <cmath>

namespace {

constexpr double kTokenCornerRadius = 4;

} // namespace

TokenButton::TokenButton(const QRectF &frame, const QFont &font) : kit::Control(frame), font_(font)
{
    loadView();
}

TokenButton::~TokenButton() = default;

void TokenButton::loadView()
{
    IOUtilities::setRoundedWithRadius(this, kTokenCornerRadius);
    titleLabel_ = IOUtilities::labelWithSize(bounds().size());
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setFont(font_);
    // The title never takes the touch from the token.
    titleLabel_->setUserInteractionEnabled(false);
    addSubview(titleLabel_);
}

QString TokenButton::getText() const
{
    return titleLabel_ ? titleLabel_->text() : QString();
}

void TokenButton::setText(const QString &text, bool animated)
{
    if (!titleLabel_)
        return;
    if (animated)
        IOUtilities::transitionWithText(titleLabel_, text);
    else
        titleLabel_->setText(text);
}

// The token's touches are its own: they reach neither the control's event targets nor the
// superview.
void TokenButton::touchesBegan(kit::Touch &touch)
{
    const QPointF location = touch.locationInView(superview());
    wasMoved_ = false;
    deltaMovePoint_ = location - frame().topLeft();
    beginTouchPoint_ = location;
    if (delegate_)
        delegate_->didBeginMoveForTokenButton(this);
}

void TokenButton::touchesMoved(kit::Touch &touch)
{
    const QPointF location = touch.locationInView(superview()) - deltaMovePoint_;
    wasMoved_ = true;
    if (delegate_)
        delegate_->didMoveTokenButton(this, QPointF(std::floor(location.x()), std::floor(location.y())));
}

void TokenButton::touchesEnded(kit::Touch &touch)
{
    const QPointF location = touch.locationInView(superview());
    if (wasMoved_ && std::abs(location.x() - beginTouchPoint_.x()) <= kTapTolerance
        && std::abs(location.y() - beginTouchPoint_.y()) <= kTapTolerance)
        wasMoved_ = false;
    if (wasMoved_) {
        if (delegate_)
            delegate_->didEndMoveForTokenButton(this);
        return;
    }
    // The delegate sees the state before the tap; the flip follows its answer, so a delegate that
    // wants the tap to change nothing flips the flag itself first.
    const QPointer<TokenButton> self(this);
    if (delegate_)
        delegate_->didTapTokenButton(this);
    if (self)
        isMoved_ = !isMoved_;
}

void TokenButton::touchesCancelled(kit::Touch &)
{
    wasMoved_ = false;
    if (delegate_)
        delegate_->didCancelMoveForTokenButton(this);
}
