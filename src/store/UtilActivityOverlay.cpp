#include "store/Util.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/views/View.h"

#include <QPointer>

namespace {

// The overlay lives for the whole run and moves to whichever view shows it next; it is owned by
// that view, so a guard notices when the view (and the overlay with it) is gone.
QPointer<kit::View> gOverlay;
kit::ActivityIndicatorView *gIndicator = nullptr;
QPointer<kit::View> gShownIn;

void makeOverlay()
{
    gOverlay = new kit::View(QRectF(0, 0, 45, 45));
    gOverlay->setBackgroundColor(Qt::white);
    gOverlay->layer()->setCornerRadius(7);
    gOverlay->setClipsToBounds(true);
    gIndicator = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::Gray);
    gIndicator->setCenter(QPointF(22.5, 22.5));
    gOverlay->addSubview(gIndicator);
}

} // namespace

void Util::showIndicator(kit::View *view, bool interaction)
{
    if (!view)
        return;
    gShownIn = view;
    view->setUserInteractionEnabled(interaction);
    if (!gOverlay)
        makeOverlay();
    gOverlay->setHidden(false);
    gIndicator->setHidden(false);
    gIndicator->startAnimating();
    // The view's centre is in its superview's coordinates; the overlay goes there in the view's own.
    gOverlay->setCenter(view->center());
    view->addSubview(gOverlay);
}

void Util::hideIndicator()
{
    kit::DispatchQueue::main().async([] {
        if (gOverlay) {
            gIndicator->stopAnimating();
            gIndicator->setHidden(true);
            gOverlay->setHidden(true);
        }
        if (gShownIn)
            gShownIn->setUserInteractionEnabled(true);
    });
}
