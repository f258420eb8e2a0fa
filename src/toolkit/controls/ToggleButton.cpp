#include "toolkit/controls/ToggleButton.h"

#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/controls/ToggleButtonDataSource.h"
#include "toolkit/controls/ToggleButtonPartView.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/gestures/Touch.h"

#include <QPointer>

ToggleButton::ToggleButton(const QRectF &frame) : kit::Control(frame)
{
    setUp();
}

ToggleButton::ToggleButton(const QRectF &frame, double viewRightSize) : kit::Control(frame), viewRightSize_(viewRightSize)
{
    setUp();
}

QRectF ToggleButton::interfaceFrame()
{
    return CGGeometryIOUtilities::getFrameByDeviceForPad(QRectF(0, 0, 96, 64), QRectF(0, 0, 72, 48),
                                                         QRectF(0, 0, 64, 42));
}

double ToggleButton::interfaceViewRightSize()
{
    return IOUtilitiesGlobals::getValueByDeviceForPad(40, 30, 26);
}

ToggleButton *ToggleButton::fromInterface()
{
    return new ToggleButton(interfaceFrame(), interfaceViewRightSize());
}

void ToggleButton::setUp()
{
    callDataSource_ = true;
    setBackgroundColor(Qt::transparent);
    viewLeftSize_ = bounds().height();
    viewLeft_ = new ToggleButtonPartView(0, QRectF(0, 0, viewLeftSize_, viewLeftSize_));
    viewRight_ = new ToggleButtonPartView(1, QRectF(bounds().width() - viewRightSize_,
                                                    (viewLeftSize_ - viewRightSize_) / 2, viewRightSize_,
                                                    viewRightSize_));
    addSubview(viewRight_);
    addSubview(viewLeft_);
    foreground_ = viewLeft_;
    // The two places are known now; taking them here (not at the first layout) keeps a toggle
    // asked before the first layout from moving the parts into empty frames.
    viewLeft_->setTarget(viewRight_);
    viewRight_->setTarget(viewLeft_);
}

void ToggleButton::setToggleDuration(double seconds)
{
    toggleDuration_ = seconds;
    if (viewLeft_)
        viewLeft_->setToggleDuration(seconds);
    if (viewRight_)
        viewRight_->setToggleDuration(seconds);
}

void ToggleButton::setDataSource(std::shared_ptr<ToggleButtonDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    if (callDataSource_)
        setNeedsLayout();
}

void ToggleButton::layoutSubviews()
{
    // Without a data source there is nothing to ask yet; the next layout after one is set asks.
    if (!callDataSource_ || !dataSource_)
        return;
    const std::shared_ptr<ToggleButtonDataSource> source = dataSource_;
    const QPointer<ToggleButton> self(this);

    // Replaces what an earlier updateToggleButtonPart put there, so each part holds one content.
    kit::View *left = source->viewForToggleButtonPart(viewLeft_->type(), viewLeftSize_);
    if (!self)
        return;
    if (left) {
        left->setAutoresizesSubviews(true);
        IOUtilities::empty(viewLeft_);
        viewLeft_->addSubview(left);
    }
    kit::View *right = source->viewForToggleButtonPart(1, viewRightSize_);
    if (!self)
        return;
    if (right) {
        IOUtilities::setRoundedWithRadius(right, right->frame().width() / 2);
        IOUtilities::empty(viewRight_);
        viewRight_->addSubview(right);
    }
    callDataSource_ = false;
}

void ToggleButton::toggle()
{
    viewLeft_->toggle();
    viewRight_->toggle();
    ToggleButtonPartView *front = viewLeft_->isInForeground() ? viewLeft_ : viewRight_;
    bringSubviewToFront(front);
    foreground_ = front;
}

void ToggleButton::updateToggleButtonPart(int part)
{
    ToggleButtonPartView *view = part == 1 ? viewRight_ : part == 0 ? viewLeft_ : nullptr;
    if (!view)
        return;
    IOUtilities::empty(view);
    if (!dataSource_)
        return;
    kit::View *content = dataSource_->viewForToggleButtonPart(part, view->isInForeground() ? viewLeftSize_ : viewRightSize_);
    if (content)
        view->addSubview(content);
}

void ToggleButton::handleTap()
{
    sendActionsForControlEvents(TouchUpInside);
}

void ToggleButton::touchesEnded(kit::Touch &touch)
{
    // The control itself sends touch-up-inside for a touch that ends inside; every other ended
    // touch of an enabled toggle sends it here, so each touch sends it once.
    const bool sentByControl = isTracking() && isInsideForTracking(touch.locationInView(this));
    const bool enabled = isEnabled();
    const QPointer<ToggleButton> self(this);
    kit::Control::touchesEnded(touch);
    if (self && enabled && !sentByControl)
        handleTap();
}
