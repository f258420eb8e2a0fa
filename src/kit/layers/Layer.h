#pragma once

#include "kit/layers/LayerState.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QGraphicsItem;
class QPainter;

namespace kit {

class Animation;
class LayerItem;
class View;

// How a layer places its contents image in its bounds.
enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center, Top, Bottom, Left, Right,
                             TopLeft, TopRight, BottomLeft, BottomRight };

// A rectangle of drawn content in the layer tree: geometry, colours, border, shadow, mask and
// sublayers. Every view has one; standalone layers (and the kinds derived from this class) are
// added as sublayers and then belong to their superlayer.
//
// Model and presentation: setters change the model values (model()). What is drawn are the
// presentation values (presentation()), equal to the model unless the animation engine has put a
// presentation copy in place with setPresentation(). The engine learns of every model change
// through the change hook, with the presented value from before the change, which is where an
// implicit animation starts.
class Layer : public QObject
{
    Q_OBJECT
public:
    explicit Layer(QObject *parent = nullptr);
    ~Layer() override;

    const LayerState &model() const { return model_; }
    const LayerState &presentation() const { return presentation_ ? *presentation_ : model_; }
    // Animation seam: the engine sets the values to draw each frame, and clears them when no
    // animation of this layer runs any more. A model change writes through to the copy too.
    void setPresentation(const LayerState &state);
    void clearPresentation();
    bool hasPresentation() const { return presentation_.has_value(); }
    using ChangeHook = std::function<void(Layer &layer, LayerKey key, const QVariant &presentedBefore)>;
    static void setChangeHook(ChangeHook hook);
    // The animation engine's own slot, told first, so a change hook set elsewhere cannot displace it.
    static void setAnimationHook(ChangeHook hook);

    QVariant value(LayerKey key) const { return model_.value(key); }
    void setValue(LayerKey key, const QVariant &value);

    QPointF position() const { return model_.position; }
    void setPosition(const QPointF &position) { assign(LayerKey::Position, &LayerState::position, position); }
    QRectF bounds() const { return model_.bounds; }
    void setBounds(const QRectF &bounds) { assign(LayerKey::Bounds, &LayerState::bounds, bounds); }
    QPointF anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(const QPointF &anchor) { assign(LayerKey::AnchorPoint, &LayerState::anchorPoint, anchor); }
    double zPosition() const { return model_.zPosition; }
    void setZPosition(double z) { assign(LayerKey::ZPosition, &LayerState::zPosition, z); }
    QTransform transform() const { return model_.transform; }
    void setTransform(const QTransform &transform) { assign(LayerKey::Transform, &LayerState::transform, transform); }
    double opacity() const { return model_.opacity; }
    void setOpacity(double opacity) { assign(LayerKey::Opacity, &LayerState::opacity, opacity); }
    bool isHidden() const { return model_.hidden; }
    void setHidden(bool hidden) { assign(LayerKey::Hidden, &LayerState::hidden, hidden); }
    QColor backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(const QColor &colour) { assign(LayerKey::BackgroundColor, &LayerState::backgroundColor, colour); }
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double radius) { assign(LayerKey::CornerRadius, &LayerState::cornerRadius, radius); }
    bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool masks) { assign(LayerKey::MasksToBounds, &LayerState::masksToBounds, masks); }
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double width) { assign(LayerKey::BorderWidth, &LayerState::borderWidth, width); }
    QColor borderColor() const { return model_.borderColor; }
    void setBorderColor(const QColor &colour) { assign(LayerKey::BorderColor, &LayerState::borderColor, colour); }
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double opacity) { assign(LayerKey::ShadowOpacity, &LayerState::shadowOpacity, opacity); }
    QColor shadowColor() const { return model_.shadowColor; }
    void setShadowColor(const QColor &colour) { assign(LayerKey::ShadowColor, &LayerState::shadowColor, colour); }
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double radius) { assign(LayerKey::ShadowRadius, &LayerState::shadowRadius, radius); }
    QSizeF shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(const QSizeF &offset) { assign(LayerKey::ShadowOffset, &LayerState::shadowOffset, offset); }
    // Without a path the shadow follows the drawn alpha of the layer and its sublayers.
    std::optional<QPainterPath> shadowPath() const { return model_.shadowPath; }
    void setShadowPath(const std::optional<QPainterPath> &path) { assign(LayerKey::ShadowPath, &LayerState::shadowPath, path); }
    QImage contents() const { return model_.contents; }
    void setContents(const QImage &image);
    ContentsGravity contentsGravity() const { return gravity_; }
    void setContentsGravity(ContentsGravity gravity);

    // Explicit animations (the only kind a standalone layer has). The layer runs a copy of the
    // animation; one added with the key of a running one replaces it (that one stops, finished
    // false). A null key never replaces anything and is not listed.
    void addAnimation(const std::shared_ptr<Animation> &animation, const QString &key = QString());
    // The running copy, or nullptr.
    std::shared_ptr<Animation> animationForKey(const QString &key) const;
    void removeAnimationForKey(const QString &key);
    void removeAllAnimations();
    QStringList animationKeys() const;
    bool hasAnimations() const;

    // The frame in the superlayer (derived from position, bounds, anchor point and transform).
    QRectF frame() const { return model_.frame(); }
    void setFrame(const QRectF &frame);

    Layer *superlayer() const { return superlayer_; }
    const std::vector<Layer *> &sublayers() const { return sublayers_; }
    // A standalone layer becomes owned by its superlayer; a view's layer stays its view's.
    void addSublayer(Layer *layer);
    void insertSublayer(Layer *layer, int index);
    void insertSublayerBelow(Layer *layer, Layer *sibling);
    void insertSublayerAbove(Layer *layer, Layer *sibling);
    // A standalone layer removed from its superlayer belongs to the caller again.
    void removeFromSuperlayer();

    // Only the parts of this layer where the mask layer draws opaque show; owned by this layer.
    Layer *mask() const { return mask_; }
    void setMask(Layer *mask);

    // The view this layer draws, or nullptr for a standalone layer.
    View *view() const { return view_; }

    // Where the layer stands in its superlayer with these values (its model or presentation
    // values): the state's own placement, mirrored across the superlayer's bounds when the
    // superlayer lays out right to left, so that the layer's own drawing is never mirrored.
    QTransform toSuperlayer(const LayerState &state, bool presented) const;
    // True for the layer of a view laid out right to left (a layer without a view draws its
    // sublayers as they stand: they are its drawing).
    bool mirrorsSublayers() const;
    // The direction the sublayers are placed in changed: place them again.
    void placeSublayersAgain();
    // From the coordinates the sublayers' frames are written in to those the layer draws in: the
    // reflection across the bounds where it mirrors them.
    QTransform layoutToDrawing() const;

    // Maps between this layer's coordinates and another layer's (nullptr: the window's). A layer's
    // coordinates are those its sublayers' frames are written in: for a layer that mirrors its
    // sublayers, its own drawing's mirrored across the bounds.
    QTransform transformTo(const Layer *other) const;
    QPointF convertPoint(const QPointF &point, const Layer *to) const { return transformTo(to).map(point); }
    QRectF convertRect(const QRectF &rect, const Layer *to) const { return transformTo(to).mapRect(rect); }

    // Redraws the content (for drawing that depends on values outside the layer).
    void setNeedsDisplay();
    // Grows with every change to what the layer or one of its sublayers draws.
    quint64 drawGeneration() const { return drawGeneration_; }
    // The layer and its sublayers (presentation values) drawn into an image of its bounds at `scale`.
    QImage renderImage(double scale) const;

    // The scene item that draws this layer; proxies of text widgets are embedded beneath it.
    QGraphicsItem *graphicsItem() const;

protected:
    // Draws what this kind of layer adds over its background (in its own coordinates).
    virtual void drawContent(QPainter &painter, const LayerState &state) const;
    // The rectangle (own coordinates) the layer's own drawing can reach.
    virtual QRectF contentExtent(const LayerState &state) const { return state.bounds; }
    // True for layers that draw their sublayers themselves (replicators), out of the scene.
    virtual bool drawsSublayers() const { return false; }
    // A value that is not animatable changed: draw again.
    void contentChanged();

    template <typename T>
    void assign(LayerKey key, T LayerState::*field, const T &value)
    {
        if (model_.*field == value)
            return;
        const QVariant before = hasChangeHook() ? presentation().value(key) : QVariant();
        model_.*field = value;
        if (presentation_)
            (*presentation_).*field = value;
        modelChanged(key, before);
    }

private:
    friend class View;
    friend class LayerEffect;
    friend class LayerItem;
    friend class LayerPainter;

    static bool hasChangeHook();
    void modelChanged(LayerKey key, const QVariant &before);
    // `ownPicture` false: only where the layer stands or how opaque it is changed (its composed
    // group picture stays valid; its superlayers' pictures do not).
    void refresh(bool ownPicture = true);
    void attachItemTo(Layer *parent);
    void syncOrder();

    LayerState model_;
    std::optional<LayerState> presentation_;
    ContentsGravity gravity_ = ContentsGravity::Resize;
    Layer *superlayer_ = nullptr;
    Layer *maskOwner_ = nullptr;
    Layer *mask_ = nullptr;
    View *view_ = nullptr;
    int orderIndex_ = 0;
    // Counts changes to what this layer and its sublayers draw, so a composed group is reused.
    quint64 drawGeneration_ = 0;
    // The bounds the sublayers were last mirrored across (right to left only).
    std::optional<QRectF> mirroredAcross_;
    std::vector<Layer *> sublayers_;
    std::unique_ptr<LayerItem> item_;
};

} // namespace kit
