/*
 * Keeps a frame, a corner radius and an alpha for each of the two roles and animates from one set
 * to the other. The set-up gives the starting role, setTarget() records the two places, and each
 * toggle() then flips the flag and starts the alpha, radius and frame animations with the same
 * duration. setTarget() has to run before the first toggle, or the part would move to an empty
 * frame.
 */
#include "toolkit/controls/ToggleButtonPartView.h"

#include "toolkit/views/ViewIOUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/animation/TimingFunction.h"

#include <QPointer>

ToggleButtonPartView::ToggleButtonPartView(int type, const QRectF &frame) : kit::View(frame), type_(type)
{
    setUp();
}

ToggleButtonPartView::ToggleButtonPartView(const QRectF &frame) : kit::View(frame)
{
    setUp();
}

void ToggleButtonPartView::setUp()
{
    // The alphas and the duration come first because setIsInForeground() below already reads them.
    foregroundAlpha_ = 1;
    backgroundAlpha_ = 0.5;
    toggleDuration_ = 0.5;
    // Only the left part starts in front; the right one fades to half alpha from the start.
    if (type_ == 0)
        setIsInForeground(true);
    else if (type_ == 1)
        setIsInForeground(false);
    IOUtilities::setRounded(this);
}

void ToggleButtonPartView::layoutSubviews()
{
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
}

void ToggleButtonPartView::setIsInForeground(bool inForeground)
{
    // Both alphas are looked up when the call is made, so a later change of either shows only at
    // the next change of role.
    const double alpha = inForeground ? foregroundAlpha_ : backgroundAlpha_;
    kit::View::animateWithDuration(toggleDuration_, [this, alpha] { setAlpha(alpha); });
    isInForeground_ = inForeground;
}

// Reads the current frames and radii as those of the starting roles, so it has to be called while
// both parts are still in their first places. Type 0 takes its own frame as the front one and the
// other's as the back one; type 1 does the reverse. A null part or another type changes nothing.
void ToggleButtonPartView::setTarget(ToggleButtonPartView *other)
{
    if (!other)
        return;
    if (type_ == 0) {
        backgroundFrame_ = other->frame();
        backgroundCornerRadius_ = other->layer()->cornerRadius();
        foregroundFrame_ = frame();
        foregroundCornerRadius_ = layer()->cornerRadius();
    } else if (type_ == 1) {
        foregroundFrame_ = other->frame();
        foregroundCornerRadius_ = other->layer()->cornerRadius();
        backgroundFrame_ = frame();
        backgroundCornerRadius_ = layer()->cornerRadius();
    }
}

void ToggleButtonPartView::toggle()
{
    // The flag is flipped first, so `toFront` and all values chosen from it below describe the
    // role the part is moving to.
    setIsInForeground(!isInForeground_);
    const bool toFront = isInForeground_;

    // The radius animation holds its end value on the layer; the next toggle replaces it.
    auto radius = kit::BasicAnimation::make(QStringLiteral("cornerRadius"));
    radius->setDuration(toggleDuration_);
    radius->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::Linear));
    radius->setFromValue(toFront ? backgroundCornerRadius_ : foregroundCornerRadius_);
    radius->setToValue(toFront ? foregroundCornerRadius_ : backgroundCornerRadius_);
    radius->setFillMode(kit::FillMode::Forwards);
    radius->setRemovedOnCompletion(false);
    layer()->addAnimation(radius, QString::fromLatin1(kCornerRadiusAnimationKey));

    isAnimating_ = true;
    // Each toggle takes a new number. If toggle 2 starts while toggle 1 is still moving, the
    // completion of toggle 1 carries 1, finds 2 and leaves the flag set.
    const quint64 generation = ++toggleGeneration_;
    const QRectF target = toFront ? foregroundFrame_ : backgroundFrame_;
    QPointer<ToggleButtonPartView> self(this);
    kit::View::animateWithDuration(toggleDuration_, [this, target] { setFrame(target); },
                                   [self, generation](bool) {
                                       // A toggle that replaced this one clears the flag when it ends.
                                       if (self && self->toggleGeneration_ == generation)
                                           self->isAnimating_ = false;
                                   });
}

void ToggleButtonPartView::setFrame(const QRectF &frame)
{
    kit::View::setFrame(frame);
    // A part that has no content yet only changes its own frame.
    if (subviews().empty())
        return;
    kit::View *content = subviews().front();
    // The content fills the part from its own origin, hence bounds and not frame; only the first
    // subview and its direct children are resized.
    content->setFrame(bounds());
    for (kit::View *inner : content->subviews())
        inner->setFrame(content->frame());
}
