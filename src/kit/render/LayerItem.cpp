#include "kit/render/LayerItem.h"

#include "kit/foundation/Clock.h"
#include "kit/layers/Layer.h"
#include "kit/render/LayerEffect.h"
#include "kit/render/LayerPainter.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPicture>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kit {

namespace {

// A store not drawn for this many frames, or for this long on the app's clock, goes (a screen
// covered or scrolled away lets its go; the time holds where frames come seldom, as between the
// screens of a lesson shown one by one).
constexpr quint64 kStoreFramesKept = 120;
constexpr double kStoreSecondsKept = 2.0;
// The largest store, in device pixels (a full pad screen at scale 2 is 3.1 million).
constexpr qint64 kStoreMostPixels = 4'000'000;
// Two fractions of a pixel closer than this place a picture alike.
constexpr double kSamePhase = 1.0 / 256;
// Frames a layer's drawing, scale and turn must stay the same before it earns a store (some
// drawings change every second frame).
constexpr quint64 kSteadyFrames = 8;
// Scales this close are one (a frame drawn piece by piece maps each piece with its own rounding).
constexpr double kSameScale = 1e-6;

// The pixels of stores one frame may draw: past them, layers are drawn directly this frame and
// earn their stores in the next ones (a screenful of layers coming to rest at once is spread).
constexpr qint64 kStorePixelsPerFrame = 400'000;

quint64 gStoreFrame = 0;
double gStoreFrameTime = 0; // the app's clock when the frame began
qint64 gStoreBytes = 0;
qint64 gFrameStorePixels = 0;
QSet<LayerItem *> &storedItems()
{
    static QSet<LayerItem *> items;
    return items;
}
// Composed at a whole pixel in the last frame, or drawn as a group from its upright picture while
// turning: drawn again in the next, exactly if they stand still.
QSet<LayerItem *> &unsettledItems()
{
    static QSet<LayerItem *> items;
    return items;
}

bool shownColour(const QColor &colour) { return colour.isValid() && colour.alpha() > 0; }

QTransform linearPart(const QTransform &t) { return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0); }

// The whole device pixel a transform puts the layer's origin in; `phase` gets the fraction beyond.
QPoint wholePixel(const QTransform &toDevice, QPointF *phase)
{
    const QPointF origin(toDevice.dx(), toDevice.dy());
    const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
    *phase = origin - whole;
    return whole;
}

bool sameLinear(const QTransform &a, const QTransform &b)
{
    const auto same = [](double x, double y) { return std::abs(x - y) <= kSameScale * std::max(1.0, std::abs(y)); };
    return same(a.m11(), b.m11()) && same(a.m12(), b.m12()) && same(a.m21(), b.m21()) && same(a.m22(), b.m22());
}

} // namespace

LayerItem::LayerItem(Layer &layer) : layer_(layer)
{
    // Hit testing walks the view tree, never the scene.
    setAcceptedMouseButtons(Qt::NoButton);
}

LayerItem::~LayerItem()
{
    dropStore();
    unsettledItems().remove(this);
}

QPainterPath LayerItem::shape() const { return shape_; }

quint64 LayerItem::generation() const
{
    // A layer that draws its sublayers itself changes with them.
    return layer_.drawsSublayers() ? layer_.drawGeneration_ : ownGeneration_;
}

const LayerItem::Probe &LayerItem::probe(const LayerState &state)
{
    if (probe_.generation == ownGeneration_)
        return probe_;
    // Recording the kind's drawing costs far less than drawing it, and tells whether it draws
    // anything and where.
    QPicture picture;
    QPainter recorder(&picture);
    layer_.drawContent(recorder, state);
    recorder.end();
    QRectF drawn = picture.isNull() ? QRectF() : QRectF(picture.boundingRect());
    const QRectF contents = LayerPainter::contentsRect(layer_, state);
    if (!contents.isNull())
        drawn = drawn.isNull() ? contents : drawn | contents;
    probe_.generation = ownGeneration_;
    probe_.drawn = drawn;
    probe_.drawsContent = !drawn.isNull();
    // Drawing that reaches the edge counts: a clip there takes part of its edge pixels.
    probe_.overflows = probe_.drawsContent && !state.bounds.adjusted(1, 1, -1, -1).contains(drawn);
    return probe_;
}

void LayerItem::paintDirect(QPainter &painter, const LayerState &state)
{
    // The content is clipped only where it could show beyond the bounds: the clip costs more
    // than any other part of drawing a plain layer.
    const bool clip = state.masksToBounds && (state.cornerRadius > 0 || probe(state).overflows);
    LayerPainter::paintContent(painter, layer_, state, clip);
    if (layer_.drawsSublayers()) {
        painter.save();
        if (state.masksToBounds)
            painter.setClipPath(state.outline(), Qt::IntersectClip);
        LayerPainter::paintSublayers(painter, layer_, state);
        painter.restore();
    }
}

bool LayerItem::earnsStore(const LayerState &state, const QTransform &toDevice, double opacity) const
{
    // Drawing that changed in the last few frames would likely be stored only to be drawn again.
    if (contentChangedAt_ && gStoreFrame - *contentChangedAt_ < kSteadyFrames)
        return false;
    // The layer's own parts blend one by one under an opacity; a store would blend them as one.
    if (opacity < 1)
        return false;
    // Turned or scaled (a leaning picture) is stored as the device shows it; a projection is not.
    if (toDevice.type() >= QTransform::TxProject || toDevice.determinant() == 0)
        return false;
    // A plain rectangle fills faster than a picture of it composes.
    const bool rounded = state.cornerRadius > 0 && shownColour(state.backgroundColor);
    const bool border = state.borderWidth > 0 && shownColour(state.borderColor);
    if (!probe_.drawsContent && !rounded && !border && !layer_.drawsSublayers())
        return false;
    const QRectF device = toDevice.mapRect(storeExtent(state));
    return !device.isEmpty() && device.width() * device.height() <= double(kStoreMostPixels);
}

void LayerItem::makeStore(const LayerState &state, const QTransform &linear, QPointF phase, QPainter::RenderHints hints)
{
    // The layer's own drawing as the device shows it (scaled, turned) and at the fraction of a
    // pixel its origin lies at.
    const QTransform toStore = linear * QTransform::fromTranslate(phase.x(), phase.y());
    const QRect pixels = toStore.mapRect(storeExtent(state)).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (store_.size() != pixels.size()) {
        dropStore();
        store_ = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        gStoreBytes += store_.sizeInBytes();
        storedItems().insert(this);
    }
    store_.fill(Qt::transparent);
    gFrameStorePixels += qint64(store_.width()) * store_.height();
    QPainter painter(&store_);
    painter.setRenderHints(hints);
    painter.setTransform(toStore * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    paintDirect(painter, state);
    painter.end();
    storeRect_ = pixels;
    storePhase_ = phase;
    storeLinear_ = linear;
    storeGeneration_ = generation();
    storeExtent_ = rect_;
    storeUsed_ = gStoreFrame;
    storeUsedAt_ = gStoreFrameTime;
    if (gStoreBytes <= kStoreBudget)
        return;
    // Over the budget: the stores drawn longest ago go first.
    std::vector<LayerItem *> others;
    for (LayerItem *item : storedItems())
        if (item != this)
            others.push_back(item);
    std::sort(others.begin(), others.end(), [](const LayerItem *a, const LayerItem *b) { return a->storeUsed_ < b->storeUsed_; });
    for (LayerItem *item : others) {
        if (gStoreBytes <= kStoreBudget)
            break;
        item->dropStore();
    }
}

QRectF LayerItem::storeExtent(const LayerState &state) const
{
    // What a layer draws beyond its bounds unclipped is in its picture too.
    return state.masksToBounds || !probe_.overflows ? rect_ : rect_ | probe_.drawn;
}

bool LayerItem::isStoreCurrent(const QTransform &linear) const
{
    return !store_.isNull() && storeGeneration_ == generation() && sameLinear(storeLinear_, linear) && storeExtent_ == rect_;
}

void LayerItem::dropStore()
{
    if (store_.isNull())
        return;
    gStoreBytes -= store_.sizeInBytes();
    store_ = QImage();
    storedItems().remove(this);
}

bool LayerItem::paintFromStore(QPainter &painter, const LayerState &state)
{
    // A store that does not serve now stays for when it does again (a fade or a lean that ends
    // where it began); one not drawn for a while goes.
    if (!earnsStore(state, painter.worldTransform(), painter.opacity()))
        return false;
    const QTransform toDevice = painter.worldTransform();
    const QTransform linear = linearPart(toDevice);
    const QPointF origin(toDevice.dx(), toDevice.dy());
    QPointF phase;
    const QPoint whole = wholePixel(toDevice, &phase);
    const bool current = isStoreCurrent(linear);
    // A layer turning or zooming frame after frame is drawn directly: a store would be drawn anew
    // every frame or two.
    if (!current && linearChangedAt_ && gStoreFrame - *linearChangedAt_ < kSteadyFrames)
        return false;
    const bool samePhase = std::abs(phase.x() - storePhase_.x()) < kSamePhase && std::abs(phase.y() - storePhase_.y()) < kSamePhase;
    if (!current && gFrameStorePixels > kStorePixelsPerFrame)
        return false;
    QPoint at = whole;
    if (!current || (!samePhase && !moving_ && gFrameStorePixels <= kStorePixelsPerFrame)) {
        makeStore(state, linear, phase, painter.renderHints());
    } else if (!samePhase) {
        // Moving: the nearest whole pixel, drawn exactly once it stands still.
        const QPointF shifted = origin - storePhase_;
        at = QPoint(int(std::lround(shifted.x())), int(std::lround(shifted.y())));
        unsettledItems().insert(this);
    }
    storeUsed_ = gStoreFrame;
    storeUsedAt_ = gStoreFrameTime;
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.drawImage(at + storeRect_.topLeft(), store_);
    painter.restore();
    return true;
}

void LayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LayerState &state = layer_.presentation();
    if (frame_ != gStoreFrame) {
        // The first time this frame (a frame may draw the item once for each changed piece).
        const QTransform &toDevice = painter->worldTransform();
        const bool moved = frame_ != kNeverDrawn && frameTransform_ != toDevice;
        // In motion: moved in this frame and in the one before (one move, as a jump, is drawn
        // exactly at once).
        moving_ = moved && movedAt_ && *movedAt_ + 1 == gStoreFrame;
        if (moved)
            movedAt_ = gStoreFrame;
        if (frame_ != kNeverDrawn) {
            if (!sameLinear(linearPart(frameTransform_), linearPart(toDevice)))
                linearChangedAt_ = gStoreFrame;
            if (generation() != paintedGeneration_)
                contentChangedAt_ = gStoreFrame;
        }
        frame_ = gStoreFrame;
        frameTransform_ = toDevice;
        paintedGeneration_ = generation();
    }
    probe(state);
    if (!paintFromStore(*painter, state))
        paintDirect(*painter, state);
}

void LayerItem::beginFrame()
{
    ++gStoreFrame;
    gStoreFrameTime = Clock::shared().now();
    gFrameStorePixels = 0;
    const QSet<LayerItem *> unsettled = std::exchange(unsettledItems(), {});
    for (LayerItem *item : unsettled) {
        item->update();
        // The groups it is drawn in (its own among them) kept it as placed.
        for (QGraphicsItem *up = item; up; up = up->parentItem())
            if (auto *effect = dynamic_cast<LayerEffect *>(up->graphicsEffect()))
                effect->forget();
    }
    std::vector<LayerItem *> idle;
    for (LayerItem *item : storedItems())
        if (item->storeUsed_ + kStoreFramesKept < gStoreFrame || gStoreFrameTime - item->storeUsedAt_ > kStoreSecondsKept)
            idle.push_back(item);
    for (LayerItem *item : idle)
        item->dropStore();
}

bool LayerItem::coveredOpaquely(const Layer &root, const QRectF &rect)
{
    // Down the tree while a layer could cover: shown, not faded or drawn as a group (a shadow or
    // mask), upright; `visible` is what clipping superlayers leave of the scene. Screens fill the
    // window a few levels below its root view, so the walk goes no deeper.
    constexpr int kDeepest = 4;
    const std::function<bool(const Layer &, QRectF, int)> covers = [&](const Layer &layer, QRectF visible, int depth) {
        const QGraphicsItem *item = layer.graphicsItem();
        const LayerState &state = layer.presentation();
        if (!item || !item->isVisible() || state.opacity < 1 || item->graphicsEffect() || layer.mask())
            return false;
        const QTransform toScene = item->sceneTransform();
        if (toScene.type() > QTransform::TxScale)
            return false;
        const QRectF area = toScene.mapRect(state.bounds) & visible;
        const bool opaque = state.backgroundColor.isValid() && state.backgroundColor.alpha() == 255 && state.cornerRadius <= 0;
        if (opaque && area.contains(rect))
            return true;
        if (state.masksToBounds)
            visible = area;
        if (!visible.contains(rect) || depth == kDeepest)
            return false;
        for (const Layer *sublayer : layer.sublayers())
            if (covers(*sublayer, visible, depth + 1))
                return true;
        return false;
    };
    constexpr double kFar = 1e9;
    return covers(root, QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar), 0);
}

qint64 LayerItem::storeBytes() { return gStoreBytes; }

quint64 LayerItem::frameNumber() { return gStoreFrame; }

void LayerItem::drawExactlyNextFrame(LayerItem &item) { unsettledItems().insert(&item); }

void LayerItem::prepareStores(QGraphicsItem *root, double scale)
{
    const QTransform toDevice = QTransform::fromScale(scale, scale);
    const QRect device = root->scene() ? toDevice.mapRect(root->scene()->sceneRect()).toAlignedRect() : QRect();
    QRectF area = root->sceneBoundingRect();
    bool entering = true;
    const auto prepare = [&](auto &self, QGraphicsItem *item) -> void {
        if (!item->isVisible() || (!entering && item == root))
            return;
        auto *layerItem = dynamic_cast<LayerItem *>(item);
        // Under the new screen only what was on the screen already: a layer never drawn (the whole
        // window before its first frame) gets its picture when a frame first shows it.
        const bool shown = entering || (layerItem && layerItem->frame_ != kNeverDrawn);
        if (layerItem && shown && item->sceneBoundingRect().intersects(area)) {
            const LayerState &state = layerItem->layer_.presentation();
            const QTransform t = item->sceneTransform() * toDevice;
            // A group fading in (the screen of a cross dissolve) gets the picture it is composed into.
            if (entering && layerItem->effect_ && !device.isEmpty())
                layerItem->effect_->preparePicture(t, device);
            layerItem->probe(state);
            if (layerItem->earnsStore(state, t, item->opacity())) {
                QPointF phase;
                wholePixel(t, &phase);
                if (!layerItem->isStoreCurrent(linearPart(t)))
                    layerItem->makeStore(state, linearPart(t), phase,
                                         QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            }
        }
        for (QGraphicsItem *child : item->childItems())
            self(self, child);
    };
    prepare(prepare, root);
    // The screens it moves in over show in the same first frame: their pictures too, where a
    // frame's share of new stores left some drawn directly when they came to rest (nothing has
    // drawn them since) or they were drawn at another scale (a screen that zoomed in).
    if (!root->scene())
        return;
    entering = false;
    area = root->scene()->sceneRect();
    prepare(prepare, root->topLevelItem());
}

bool LayerItem::turnsAsGroup(const LayerState &state) const
{
    // A turned layer with sublayers is drawn as one group: while it turns (the home screen's pins
    // lean as the canvas pages) the group is drawn through its turn from one upright picture,
    // where each sublayer would be drawn turned anew every frame.
    const QTransform &t = state.transform;
    return !layer_.sublayers().empty() && (t.m12() != 0 || t.m21() != 0);
}

void LayerItem::sync(bool ownPicture)
{
    if (ownPicture)
        ++ownGeneration_;
    const LayerState &state = layer_.presentation();
    const QRectF extent = layer_.contentExtent(state);
    if (extent != rect_) {
        prepareGeometryChange();
        rect_ = extent;
    }
    shape_ = state.masksToBounds ? state.outline() : QPainterPath();
    if (!state.masksToBounds)
        shape_.addRect(rect_);
    setTransform(layer_.toSuperlayer(state, true));
    setVisible(!state.hidden);
    setFlag(ItemClipsChildrenToShape, state.masksToBounds);
    syncOrder();
    const bool group = LayerPainter::needsGroup(layer_, state) || turnsAsGroup(state);
    if (group && !effect_) {
        effect_ = new LayerEffect(layer_);
        setGraphicsEffect(effect_);
    } else if (!group && effect_) {
        setGraphicsEffect(nullptr); // deletes the effect
        effect_ = nullptr;
    }
    setOpacity(effect_ ? 1.0 : state.opacity);
    if (effect_)
        effect_->refresh();
    update();
}

void LayerItem::syncOrder()
{
    // z position orders siblings first; their order in the superlayer breaks ties.
    setZValue(layer_.presentation().zPosition * 1e6 + layer_.orderIndex_);
}

} // namespace kit
