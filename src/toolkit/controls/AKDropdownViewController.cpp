/*
 * Shows a panel under an anchor in the host's view and takes it out again, with an animation each
 * way. The panel's view holds a clear overlay for taps, and above it a clipping view in which the
 * content slides. Opening and closing each set shown_ and take a new generation_ number at once,
 * then leave the rest to finishOpening or finishClosing, which do nothing if a later move has
 * taken another number. The delegate hears a "will" call as a move starts and a "did" call only
 * when that move ends as the latest one.
 */
#include "toolkit/controls/AKDropdownViewController.h"

#include "toolkit/controls/AKLookupsProtocols.h"

#include "kit/views/Window.h"

#include <algorithm>
#include <memory>

AKDropdownViewController::AKDropdownViewController(kit::ViewController *host) : containerViewController_(host) {}

AKDropdownViewController::~AKDropdownViewController() = default;

void AKDropdownViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->addSubview(maskingView());
    maskingView()->addSubview(contentView());
    view()->setClipsToBounds(true);
}

// Goes through maskingView() for its first size, so asking for the content also makes the clipping
// view. That size is provisional: each opening sets the frame again.
kit::View *AKDropdownViewController::contentView()
{
    if (!contentView_) {
        contentView_ = new kit::View(maskingView()->bounds());
        contentView_->setBackgroundColor(Qt::transparent);
        contentView_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    }
    return contentView_;
}

kit::View *AKDropdownViewController::maskingView()
{
    if (!maskingView_) {
        maskingView_ = new kit::View;
        maskingView_->setClipsToBounds(true);
    }
    return maskingView_;
}

void AKDropdownViewController::showDropdownViewBelowView(kit::View *anchor)
{
    kit::ViewController *host = containerViewController_;
    if (!host || !anchor)
        return;
    kit::View *hostView = host->view();
    kit::View *panel = view();
    // Taken before the animations are removed, so if removal runs the closing fade's completion,
    // that already finds a newer number and leaves the panel in place.
    const quint64 generation = ++generation_;
    shown_ = true;

    // Opened again during its closing fade: the fade stops where it is (its end is skipped).
    panel->layer()->removeAllAnimations();
    if (dimmingOverlayView_)
        dimmingOverlayView_->layer()->removeAllAnimations();
    panel->setAlpha(1);
    panel->setFrame(hostView->bounds());
    // The panel's frame starts at the host's bounds origin, so subtracting that origin turns host
    // coordinates into panel coordinates. With a host scrolled to y 100, an anchor at y 150 lies
    // at y 50 in the panel.
    const QRectF anchorFrame = anchor->convertRect(anchor->bounds(), hostView).translated(-hostView->bounds().topLeft());
    const double top = anchorFrame.bottom() + topMargin_;
    // With a host 600 high, margins of 10 and 20 and the anchor's bottom at 200, room is 370 and a
    // content height of 320 fits whole. With the bottom at 400, room is 170 and the panel is cut
    // to that; negative room gives height 0.
    const double room = hostView->bounds().height() - anchorFrame.bottom() - topMargin_ - bottomMargin_;
    const double height = std::max(0.0, std::min(contentHeight(), room));
    maskingView()->setFrame(QRectF(anchorFrame.x(), top, anchorFrame.width(), height));
    // Above its place, hidden by the clipping, until the spring brings it down.
    contentView()->setFrame(QRectF(0, -height, anchorFrame.width(), height));

    // On reopening during the fade the controller is still the host's child and must not be added
    // twice.
    if (parentViewController() != host)
        host->addChildViewController(shared_from_this());
    // Just below the anchor (or the host's subview holding it), so the button stays on top.
    kit::View *sibling = anchor;
    // Ends as null when the anchor is not inside the host's view; the panel then goes on top of
    // all subviews.
    while (sibling && sibling->superview() != hostView)
        sibling = sibling->superview();
    if (panel->superview() == hostView)
        panel->removeFromSuperview();
    if (sibling)
        hostView->insertSubviewBelow(panel, sibling);
    else
        hostView->addSubview(panel);
    didMoveToParentViewController(host);

    setupBackground();
    if (delegate_)
        delegate_->lookupsWillOpen(this);

    // The completion can run after this controller is gone, so it checks a guarded pointer.
    const QPointer<AKDropdownViewController> self(this);
    kit::View::animateWithDuration(
        kOpenDuration, 0, kOpenDamping, 0, {},
        [this] {
            contentView()->setFrame(maskingView()->bounds());
            contentViewAppearingAction();
        },
        [self, generation](bool) {
            if (self)
                self->finishOpening(generation);
        });
}

void AKDropdownViewController::finishOpening(quint64 generation)
{
    if (generation != generation_)
        return;
    contentViewAppearedAction();
    if (delegate_)
        delegate_->lookupsDidOpen(this);
}

void AKDropdownViewController::dismiss()
{
    if (!shown_)
        return;
    // Cleared before the delegate is called, so a dismiss made from lookupsWillClose returns at
    // once.
    shown_ = false;
    // Also cancels the end of an opening still under way: lookupsDidOpen is not sent once closing
    // has begun.
    const quint64 generation = ++generation_;
    if (delegate_)
        delegate_->lookupsWillClose(this);
    const QPointer<AKDropdownViewController> self(this);
    kit::View::animateWithDuration(
        kCloseDuration,
        [this] {
            view()->setAlpha(0);
            if (dimmingOverlayView_)
                dimmingOverlayView_->setAlpha(0);
        },
        [self, generation](bool) {
            if (self)
                self->finishClosing(generation);
        });
}

void AKDropdownViewController::finishClosing(quint64 generation)
{
    if (generation != generation_)
        return;
    // The host may hold the last reference but one; keep this controller alive to the end.
    const std::shared_ptr<kit::ViewController> keep = shared_from_this();
    removeBackground();
    willMoveToParentViewController(nullptr);
    view()->removeFromSuperview();
    removeFromParentViewController();
    if (delegate_)
        delegate_->lookupsDidClose(this);
}

void AKDropdownViewController::closeCancel()
{
    // Checked here as well as in dismiss, which returns silently; otherwise a closed panel would
    // still report a cancel.
    if (!shown_)
        return;
    dismiss();
    if (delegate_)
        delegate_->lookupsDidCancel(this);
}

double AKDropdownViewController::contentHeight() const
{
    return 320;
}

bool AKDropdownViewController::isContentFits()
{
    // Measured from the clipping view's top left corner. The comparison is strict: 320 points of
    // space for a height of 320 counts as not fitting.
    return spaceBelowPoint(QPointF()) > contentHeight();
}

double AKDropdownViewController::spaceBelowPoint(const QPointF &pointInMaskingView)
{
    kit::Window *window = maskingView()->window();
    if (!window)
        window = kit::Window::keyWindow();
    // With no window to measure in, there is no space, so any positive content height is reported
    // as not fitting.
    if (!window)
        return 0;
    const kit::View *root = window->view();
    const QPointF point = maskingView()->convertPoint(pointInMaskingView, root);
    return root->bounds().bottom() - point.y() - bottomMargin_;
}

void AKDropdownViewController::setupBackground()
{
    // Still there when the panel is reopened before its fade has ended; dismiss took its alpha to
    // 0, which would leave it deaf to taps.
    if (dimmingOverlayView_) {
        dimmingOverlayView_->setAlpha(1);
        return;
    }
    // Nothing is dimmed: the overlay is clear (a view at alpha 0 would take no touches).
    auto *overlay = new kit::View(QRectF(QPointF(), view()->bounds().size()));
    overlay->setBackgroundColor(Qt::transparent);
    overlay->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    overlay->setUserInteractionEnabled(true);
    tap_ = new kit::TapGestureRecognizer([this](kit::GestureRecognizer &tap) { outsideZoneTapped(tap); });
    tap_->setCancelsTouchesInView(false);
    overlay->addGestureRecognizer(tap_);
    view()->insertSubviewBelow(overlay, maskingView());
    dimmingOverlayView_ = overlay;
}

void AKDropdownViewController::removeBackground()
{
    if (!dimmingOverlayView_)
        return;
    kit::View *overlay = dimmingOverlayView_;
    // Both pointers are cleared along with the removal, so the next opening builds a new overlay
    // and recognizer.
    dimmingOverlayView_ = nullptr;
    overlay->removeGestureRecognizer(tap_);
    tap_ = nullptr;
    overlay->removeFromSuperview();
    overlay->deleteLater();
}

void AKDropdownViewController::outsideZoneTapped(kit::GestureRecognizer &tap)
{
    if (!shown_)
        return;
    // The overlay fills the whole panel, so the tap is tested again in the clipping view's
    // coordinates, and cancels only if no view is hit there.
    if (!maskingView()->hitTest(tap.locationInView(maskingView())))
        closeCancel();
}
