#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <optional>

namespace kit {

class Layer;
class LayerEffect;
struct LayerState;

// The scene item that draws one layer's presentation values; the scene is the render tree.
//
// A layer that draws more than a plain rectangle keeps what it draws as a picture at device scale
// (its store) until its own drawing or size changes: a move, a fade of an ancestor group or a
// scroll only composes the picture. A picture drawn at another fraction of a device pixel than
// the layer stands at is placed at the nearest whole pixel while the layer moves frame after
// frame, and drawn again where it comes to rest (or lands in one move), so that a layer at rest
// shows exactly what it draws.
class LayerItem : public QGraphicsItem
{
public:
    explicit LayerItem(Layer &layer);
    ~LayerItem() override;

    QRectF boundingRect() const override { return rect_; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Copies the layer's presentation values onto the item (transform, visibility, effects) and
    // draws it again; also when something it draws outside the scene (mask, replicas) changed.
    // `ownPicture` false: only the layer's place changed, and its store stands.
    void sync(bool ownPicture = true);
    void syncOrder();

    // A new frame of a window begins: layers composed at a whole pixel in the last frame are drawn
    // exactly if they stand still, and stores not drawn for a while are let go.
    static void beginFrame();
    // The frame being drawn, counted from the first (groups tell motion from a jump by it).
    static quint64 frameNumber();
    // `item` was drawn from a picture that stands in for it while it moves or turns: it and the
    // groups it is drawn in are drawn again in the next frame, exactly if it stands still then.
    static void drawExactlyNextFrame(LayerItem &item);
    // Draws the stores of the layers under `root` that lie within it, at `scale`, and those of the
    // other layers on the screen that lack theirs: a screen about to move in is composed from its
    // first frame of motion on, and so is the screen it moves over.
    static void prepareStores(QGraphicsItem *root, double scale);
    // Whether a shown layer under `root` (itself included) fills all of `rect`, in the coordinates
    // of `root`'s scene, with an opaque background: nothing drawn beneath it there shows.
    static bool coveredOpaquely(const Layer &root, const QRectF &rect);
    // The bytes all stores hold, and the most they may hold.
    static qint64 storeBytes();
    static constexpr qint64 kStoreBudget = 32 * 1024 * 1024;
    // Whether this layer keeps a picture of what it draws now (for tests).
    bool hasStore() const { return !store_.isNull() && storeGeneration_ == generation(); }

private:
    struct Probe
    {
        quint64 generation = ~quint64(0);
        bool drawsContent = false; // a contents picture or the layer kind's own drawing
        bool overflows = false;    // some of it reaches the edge of the bounds or beyond
        QRectF drawn;              // where it draws, in layer coordinates
    };

    quint64 generation() const;
    bool turnsAsGroup(const LayerState &state) const;
    // What the layer draws besides its background, recorded once a generation.
    const Probe &probe(const LayerState &state);
    bool earnsStore(const LayerState &state, const QTransform &toDevice, double opacity) const;
    // Draws the layer as it stands, in layer coordinates.
    void paintDirect(QPainter &painter, const LayerState &state);
    // Draws the layer from its store (made or made again as needed); false where it has none.
    bool paintFromStore(QPainter &painter, const LayerState &state);
    void makeStore(const LayerState &state, const QTransform &linear, QPointF phase, QPainter::RenderHints hints);
    // What the store holds, in layer coordinates.
    QRectF storeExtent(const LayerState &state) const;
    // The store shows the layer's drawing as it stands, scaled and turned as `linear` does.
    bool isStoreCurrent(const QTransform &linear) const;
    void dropStore();

    Layer &layer_;
    QRectF rect_;
    QPainterPath shape_; // asked for often while clipping children; kept from the last sync
    LayerEffect *effect_ = nullptr;

    quint64 ownGeneration_ = 0; // counts changes to the layer's own drawing
    Probe probe_;
    quint64 paintedGeneration_ = ~quint64(0);
    // Where the item was drawn in the last frame it was drawn in, and the last frame it moved in.
    QTransform frameTransform_;
    std::optional<quint64> movedAt_;
    bool moving_ = false;
    static constexpr quint64 kNeverDrawn = ~quint64(0);
    quint64 frame_ = kNeverDrawn;
    // The last frame the item's scale or turn differed from the frame before.
    std::optional<quint64> linearChangedAt_;
    // The last frame the item's drawing differed from the frame before.
    std::optional<quint64> contentChangedAt_;

    QImage store_;
    QRect storeRect_;        // the store's pixels, relative to the whole pixel its origin lies in
    QPointF storePhase_;     // the fraction of a pixel its origin lay at when drawn
    QTransform storeLinear_; // the device transform it was drawn with, without its move
    quint64 storeGeneration_ = 0;
    QRectF storeExtent_;
    quint64 storeUsed_ = 0;  // the frame it was last drawn in
    double storeUsedAt_ = 0; // and the app's clock then
};

} // namespace kit
