/*
 * Keeps a tree of drawable layers in step with the scene items that show them. Setters for keyed
 * values write the model, and the presentation copy if there is one, then go through
 * modelChanged(), which calls refresh() and tells the hooks. refresh() raises the draw generation
 * up the tree, so composed group pictures are rebuilt, and syncs the item, or the ancestor that
 * draws it. Tree calls change the sublayer list, the QObject parent and the item's parent
 * together. Under a right-to-left view, placement adds a reflection across the superlayer's
 * bounds.
 */
#include "kit/layers/Layer.h"

#include "kit/render/LayerItem.h"
#include "kit/render/LayerPainter.h"
#include "kit/foundation/MainThread.h"
#include "kit/views/View.h"
#include "kit/animation/Animation.h"
#include "kit/animation/AnimationEngine.h"

#include <QGraphicsScene>
#include <QPainter>
#include <algorithm>

namespace kit {

namespace {
Layer::ChangeHook &changeHook()
{
    static Layer::ChangeHook hook;
    return hook;
}

Layer::ChangeHook &animationHook()
{
    static Layer::ChangeHook hook;
    return hook;
}

// Keys that move a layer or fade it without changing the picture of its group.
bool placesOnly(LayerKey key)
{
    return key == LayerKey::Position || key == LayerKey::AnchorPoint || key == LayerKey::ZPosition || key == LayerKey::Transform
        || key == LayerKey::Opacity;
}

// Whether two states of a layer draw the same group picture wherever they put it (images compare
// by identity: a new image counts as a change).
bool samePicture(const LayerState &a, const LayerState &b)
{
    // Position, anchor point, z position, transform and opacity are left out to match
    // placesOnly(). A value that alters the drawing has to be compared here, or setPresentation()
    // would leave an outdated group picture in use.
    return a.bounds == b.bounds && a.hidden == b.hidden && a.backgroundColor == b.backgroundColor && a.cornerRadius == b.cornerRadius
        && a.masksToBounds == b.masksToBounds && a.borderWidth == b.borderWidth && a.borderColor == b.borderColor
        && a.shadowOpacity == b.shadowOpacity && a.shadowColor == b.shadowColor && a.shadowRadius == b.shadowRadius
        && a.shadowOffset == b.shadowOffset && a.contents.cacheKey() == b.contents.cacheKey() && a.fillColor == b.fillColor
        && a.strokeColor == b.strokeColor && a.lineWidth == b.lineWidth && a.strokeStart == b.strokeStart && a.strokeEnd == b.strokeEnd
        && a.colors == b.colors && a.locations == b.locations && a.startPoint == b.startPoint && a.endPoint == b.endPoint
        && a.instanceTransform == b.instanceTransform && a.shadowPath == b.shadowPath && a.path == b.path;
}
} // namespace

Layer::Layer(QObject *parent) : QObject(parent), item_(std::make_unique<LayerItem>(*this)) {}

Layer::~Layer()
{
    removeFromSuperlayer();
    if (maskOwner_) {
        maskOwner_->mask_ = nullptr;
        maskOwner_->refresh();
    }
    // The mask is a QObject child and is deleted after this destructor body, when this layer's
    // members are gone; without this its own destructor would reach back into them.
    if (mask_)
        mask_->maskOwner_ = nullptr;
    // Sublayers owned by this layer die with it (Qt children); a view's layer lives on with its view.
    for (Layer *sub : sublayers_) {
        sub->superlayer_ = nullptr;
        // A QGraphicsItem deletes its child items, yet each sublayer's item belongs to its own
        // layer, so they are unhooked before item_ goes.
        sub->attachItemTo(nullptr);
    }
    sublayers_.clear();
}

void Layer::setChangeHook(ChangeHook hook) { changeHook() = std::move(hook); }

void Layer::setAnimationHook(ChangeHook hook) { animationHook() = std::move(hook); }

bool Layer::hasChangeHook() { return bool(changeHook()) || bool(animationHook()); }

void Layer::setPresentation(const LayerState &state)
{
    const bool ownPicture = !samePicture(presentation(), state);
    presentation_ = state;
    refresh(ownPicture);
}

void Layer::clearPresentation()
{
    if (!presentation_)
        return;
    const bool ownPicture = !samePicture(*presentation_, model_);
    presentation_.reset();
    refresh(ownPicture);
}

// Unlike assign(), this makes no equality test, so setting the same value again still refreshes
// and tells the hooks.
void Layer::setValue(LayerKey key, const QVariant &value)
{
    const QVariant before = hasChangeHook() ? presentation().value(key) : QVariant();
    model_.setValue(key, value);
    if (presentation_)
        presentation_->setValue(key, value);
    modelChanged(key, before);
}

void Layer::setContents(const QImage &image)
{
    // Images compare pixel by pixel; a new image is always taken.
    const QVariant before = hasChangeHook() ? QVariant(presentation().contents) : QVariant();
    model_.contents = image;
    if (presentation_)
        presentation_->contents = image;
    modelChanged(LayerKey::Contents, before);
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    if (gravity_ == gravity)
        return;
    gravity_ = gravity;
    contentChanged();
}

// Bounds keep their origin, since only the size comes from the frame, and position is where the
// anchor point falls: frame (10, 20, 100, 50) with anchor (0.5, 0.5) gives position (60, 45). The
// transform plays no part.
void Layer::setFrame(const QRectF &frame)
{
    setBounds(QRectF(model_.bounds.topLeft(), frame.size()));
    setPosition(frame.topLeft() + QPointF(model_.anchorPoint.x() * frame.width(), model_.anchorPoint.y() * frame.height()));
}

void Layer::modelChanged(LayerKey key, const QVariant &before)
{
    if (key == LayerKey::ZPosition && superlayer_)
        superlayer_->syncOrder();
    refresh(!placesOnly(key));
    if (auto &hook = animationHook())
        hook(*this, key, before);
    if (auto &hook = changeHook())
        hook(*this, key, before);
}

void Layer::contentChanged() { refresh(); }

void Layer::setNeedsDisplay() { refresh(); }

void Layer::refresh(bool ownPicture)
{
    // Every change to what a layer draws passes here: model setters, contents, presentation
    // values, the layer tree.
    KIT_CHECK_MAIN_THREAD();
    // A mask has no superlayer, so the climb continues at the layer it masks, whose picture
    // depends on it.
    const auto up = [](Layer *l) { return l->superlayer_ ? l->superlayer_ : l->maskOwner_; };
    for (Layer *l = ownPicture ? this : up(this); l; l = up(l))
        ++l->drawGeneration_;
    item_->sync(ownPicture);
    // Sublayers mirrored across the bounds move when the bounds change (a resize, a scroll).
    if (mirroredAcross_ ? presentation().bounds != *mirroredAcross_ : !sublayers_.empty() && mirrorsSublayers())
        placeSublayersAgain();
    if (item_->scene())
        return;
    // Drawn by an ancestor (a replicator) or as a mask: that one must draw again.
    for (Layer *drawer = up(this); drawer; drawer = up(drawer)) {
        if (drawer->item_->scene() || !up(drawer)) {
            drawer->item_->sync();
            return;
        }
    }
}

void Layer::attachItemTo(Layer *parent)
{
    if (parent && !parent->drawsSublayers()) {
        item_->setParentItem(parent->item_.get());
        return;
    }
    // setParentItem(nullptr) alone would leave the item in the scene as a top-level item, still
    // drawn there.
    if (item_->scene())
        item_->scene()->removeItem(item_.get());
    item_->setParentItem(nullptr);
}

void Layer::syncOrder()
{
    for (size_t i = 0; i < sublayers_.size(); ++i) {
        sublayers_[i]->orderIndex_ = int(i);
        sublayers_[i]->item_->syncOrder();
    }
}

void Layer::addSublayer(Layer *layer) { insertSublayer(layer, int(sublayers_.size())); }

void Layer::insertSublayer(Layer *layer, int index)
{
    if (!layer || layer == this)
        return;
    if (layer->superlayer_)
        layer->superlayer_->sublayers_.erase(std::find(layer->superlayer_->sublayers_.begin(),
                                                       layer->superlayer_->sublayers_.end(), layer));
    Layer *old = layer->superlayer_;
    // Clamped after the layer has left its old place: with A, B, C here, moving A to index 3
    // becomes 2, the end of B, C.
    index = std::clamp(index, 0, int(sublayers_.size()));
    sublayers_.insert(sublayers_.begin() + index, layer);
    layer->superlayer_ = this;
    if (!layer->view_ && layer->parent() != this)
        layer->setParent(this);
    layer->attachItemTo(this);
    syncOrder();
    if (old && old != this)
        old->refresh();
    layer->refresh();
    refresh();
}

// With A, B, C, putting A below C finds index 2 and lowers it to 1, because removing A shifts C
// down: the result is B, A, C. An unknown sibling means the bottom; a resulting -1 is clamped to 0
// by insertSublayer().
void Layer::insertSublayerBelow(Layer *layer, Layer *sibling)
{
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    int index = it == sublayers_.end() ? 0 : int(it - sublayers_.begin());
    if (layer && layer->superlayer_ == this && std::find(sublayers_.begin(), sublayers_.end(), layer) < it)
        --index; // the layer leaves its place before the sibling first
    insertSublayer(layer, index);
}

void Layer::insertSublayerAbove(Layer *layer, Layer *sibling)
{
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    // An unknown sibling means the top.
    int index = it == sublayers_.end() ? int(sublayers_.size()) : int(it - sublayers_.begin()) + 1;
    if (layer && layer->superlayer_ == this && std::find(sublayers_.begin(), sublayers_.end(), layer) < it)
        --index;
    insertSublayer(layer, index);
}

void Layer::removeFromSuperlayer()
{
    Layer *old = superlayer_;
    if (!old)
        return;
    // The others are not renumbered: a gap in orderIndex_ leaves their relative order as it was.
    old->sublayers_.erase(std::find(old->sublayers_.begin(), old->sublayers_.end(), this));
    superlayer_ = nullptr;
    attachItemTo(nullptr);
    if (!view_ && parent() == old)
        setParent(nullptr);
    old->refresh();
}

void Layer::setMask(Layer *mask)
{
    if (mask == mask_)
        return;
    if (mask_) {
        // Cleared first, so that the old mask's destructor does not call refresh() on this layer
        // halfway through the swap.
        mask_->maskOwner_ = nullptr;
        delete mask_;
    }
    mask_ = mask;
    if (mask) {
        // Must come before setParent(this): if the mask was a sublayer of this layer, the removal
        // would clear that parent again and leave the mask without an owner.
        mask->removeFromSuperlayer();
        mask->setParent(this);
        mask->maskOwner_ = this;
        mask->attachItemTo(nullptr);
    }
    refresh();
}

QTransform Layer::transformTo(const Layer *other) const
{
    // From this layer's layout coordinates (where its sublayers' frames are written: mirrored
    // across the bounds for a layer that mirrors them) up to the window's, then down to the other's.
    QTransform up = layoutToDrawing();
    // Qt applies the left factor of a product first, so each step up the tree is multiplied on the
    // right. Model values are used, so during an animation the result can differ from what is on
    // screen.
    for (const Layer *l = this; l; l = l->superlayer_)
        up *= l->toSuperlayer(l->model_, false);
    if (!other)
        return up;
    QTransform otherUp;
    for (const Layer *l = other; l; l = l->superlayer_)
        otherUp *= l->toSuperlayer(l->model_, false);
    // A reflection is its own inverse, so the other layer's layoutToDrawing() also serves for the
    // way back to layout coordinates.
    return up * otherUp.inverted() * other->layoutToDrawing();
}

QTransform Layer::toSuperlayer(const LayerState &state, bool presented) const
{
    const QTransform own = state.toSuperlayer();
    if (!superlayer_ || !superlayer_->mirrorsSublayers())
        return own;
    // Mirroring the layer's own content first and the result across the superlayer again
    // places it from the right while its content reads as drawn.
    const LayerState &up = presented ? superlayer_->presentation() : superlayer_->model_;
    // In a superlayer spanning 0 to 100, a layer 20 wide at x 10 lands at 70 to 90. Its left edge
    // goes 0, 20, 30, 70 and its right edge 20, 0, 10, 90, so left stays left.
    return mirrorAcross(state.bounds) * own * mirrorAcross(up.bounds);
}

QTransform Layer::layoutToDrawing() const
{
    return mirrorsSublayers() ? mirrorAcross(model_.bounds) : QTransform();
}

bool Layer::mirrorsSublayers() const
{
    return view_ && !drawsSublayers() && view_->mirrorsSubviews() && view_->isRightToLeft();
}

void Layer::placeSublayersAgain()
{
    mirroredAcross_.reset();
    if (mirrorsSublayers())
        mirroredAcross_ = presentation().bounds;
    // Only the sublayers' places change, so their own pictures are kept, while this layer's
    // picture contains them and counts as changed.
    for (Layer *sub : sublayers_)
        sub->item_->sync(false);
    ++drawGeneration_;
}

void Layer::drawContent(QPainter &painter, const LayerState &state) const
{
    if (view_)
        view_->draw(painter, state.bounds);
}

QImage Layer::renderImage(double scale) const
{
    const LayerState &state = presentation();
    QImage image((state.bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and whatever the tree does not cover has to stay
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.translate(-state.bounds.topLeft());
    // The layer in place of its own position: what its superlayer would see, moved to the origin.
    painter.setTransform(toSuperlayer(state, true).inverted() * painter.transform());
    LayerPainter::paintTree(painter, *this);
    return image;
}

// Animations are held by the shared engine, looked up by layer and key, not by the layer; a null
// animation is ignored.
void Layer::addAnimation(const std::shared_ptr<Animation> &animation, const QString &key)
{
    if (animation)
        AnimationEngine::shared().add(*this, animation->copy(), key);
}

std::shared_ptr<Animation> Layer::animationForKey(const QString &key) const
{
    return AnimationEngine::shared().animationForKey(*this, key);
}

void Layer::removeAnimationForKey(const QString &key) { AnimationEngine::shared().remove(*this, key); }

void Layer::removeAllAnimations() { AnimationEngine::shared().removeAll(*this); }

QStringList Layer::animationKeys() const { return AnimationEngine::shared().keys(*this); }

bool Layer::hasAnimations() const { return AnimationEngine::shared().hasAnimations(*this); }

QGraphicsItem *Layer::graphicsItem() const { return item_.get(); }

} // namespace kit
