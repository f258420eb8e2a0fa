/*
 * Gives plain views a cut-out card shape by setting a path on each. loadViews walks the list and
 * decides per index whether a view is masked and shadowed and which outline it takes; loadView
 * then does the work on that one view. The paths are built once from the size at that moment, so
 * the bounds must be final before the call.
 */
#include "lesson/CardShapeMasks.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/BezierPathIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/layers/ShapeLayer.h"
#include "kit/views/View.h"

#include <algorithm>

namespace {

// The outline at the view's size, minus the same outline inset by the border's width: the inner
// outline runs the other way, so the shape layer's winding fill leaves it open.
QPainterPath borderRing(const CardOutline &outline, QSizeF size, double inset)
{
    QPainterPath ring = IOUtilities::bezierPathWithRelativeCoordinates(outline, size);
    // A 100 by 60 view with inset 4 gets an inner outline of 92 by 52, moved to (4, 4). A view
    // narrower than two insets gets an inner width of 0 instead of a negative one.
    const QSizeF inner(std::max(0.0, size.width() - 2 * inset), std::max(0.0, size.height() - 2 * inset));
    ring.addPath(IOUtilities::bezierPathWithRelativeCoordinates(outline, inner).translated(inset, inset).toReversed());
    return ring;
}

} // namespace

CardShapeMasks::Loaded CardShapeMasks::loadViews(const QList<kit::View *> &views, const CardOutline &outline, bool border,
                                                 const std::optional<QSet<int>> &shapes,
                                                 const std::optional<QSet<int>> &shadows, QObject *owner)
{
    Loaded loaded;
    for (int i = 0; i < views.size(); ++i) {
        const bool shape = !shapes || shapes->contains(i);
        const bool shadowed = !shadows || shadows->contains(i);
        // Only an explicit shadow set switches the outline: with it unset every view is shadowed
        // yet keeps the outline passed in.
        const CardOutline &used = shadows && shadowed ? CardShapeTables::getKidsOptionMaskCoordinates() : outline;
        loadView(views.at(i), used, border ? &loaded.borderViews : nullptr, shape, shadowed ? &loaded.shadowLayers : nullptr, i,
                 owner);
    }
    return loaded;
}

void CardShapeMasks::loadView(kit::View *view, const CardOutline &outline, QList<kit::View *> *borderViews, bool shape,
                              QList<kit::Layer *> *shadowLayers, int index, QObject *owner)
{
    if (!view)
        return;
    view->setAlpha(0);
    const QSizeF size = view->bounds().size();

    if (shape) {
        const QPainterPath path = IOUtilities::bezierPathWithRelativeCoordinates(outline, size);
        kit::ShapeLayer *shadow = KVXUtilities::setShapeWithPath(view, path, shadowLayers != nullptr);
        if (shadow && shadowLayers) {
            shadow->setOpacity(0);
            // Without a superview nothing holds the layer: it lives as long as the screen.
            if (!shadow->superlayer() && !shadow->parent())
                shadow->setParent(owner);
            // Only the slots below the index are padded: shadows on views 0 and 2 give [s0, null,
            // s2], and the list ends at the last view that got one.
            insertAtIndex<kit::Layer>(*shadowLayers, shadow, index);
        }
    }

    if (borderViews) {
        const double inset = IOUtilitiesGlobals::getValueByDeviceForPad(4, 2);
        auto *ring = new kit::View(view->bounds());
        ring->setBackgroundColor(Qt::white);
        ring->setUserInteractionEnabled(false);
        KVXUtilities::setShapeWithPath(ring, borderRing(outline, size, inset), false);
        view->addSubview(ring);
        insertAtIndex<kit::View>(*borderViews, ring, index);
    }
}
