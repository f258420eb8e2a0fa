#pragma once

#include "kit/layers/Layer.h"
#include "kit/views/ViewAnimationOptions.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace kit {

class GestureRecognizer;
class Touch;
class Window;

// A rectangle of the screen that draws itself, takes touches and holds subviews (which it owns).
// Geometry, colours and visibility live in its layer; the view adds the tree of views, layout,
// touches and custom drawing.
class View : public QObject
{
    Q_OBJECT
public:
    // How the view's layer places its contents when the bounds change size.
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom,
                             Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };
    // Which edges and sizes follow the superview's size changes.
    enum AutoresizingFlag {
        None = 0,
        FlexibleLeftMargin = 1,
        FlexibleWidth = 2,
        FlexibleRightMargin = 4,
        FlexibleTopMargin = 8,
        FlexibleHeight = 16,
        FlexibleBottomMargin = 32,
    };
    Q_DECLARE_FLAGS(AutoresizingMask, AutoresizingFlag)
    // Whether the view lays out its content right to left regardless of the app's direction.
    enum class SemanticContentAttribute { Unspecified, ForceLeftToRight, ForceRightToLeft };

    explicit View(const QRectF &frame = QRectF());
    // A view drawn by a layer of another kind (gradient, shape...); the view takes the layer.
    View(const QRectF &frame, Layer *layer);
    ~View() override;

    Layer *layer() const { return layer_.get(); }

    QRectF frame() const { return layer_->frame(); }
    void setFrame(const QRectF &frame);
    // Own coordinates: the origin moves the content (scrolling), the size is the frame's.
    QRectF bounds() const { return layer_->bounds(); }
    void setBounds(const QRectF &bounds);
    QPointF center() const { return layer_->position(); }
    void setCenter(const QPointF &center) { layer_->setPosition(center); }
    QTransform transform() const { return layer_->transform(); }
    void setTransform(const QTransform &transform) { layer_->setTransform(transform); }
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha) { layer_->setOpacity(alpha); }
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    QColor backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(const QColor &colour) { layer_->setBackgroundColor(colour); }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    View *viewWithTag(int tag);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    SemanticContentAttribute semanticContentAttribute() const { return semantic_; }
    void setSemanticContentAttribute(SemanticContentAttribute attribute);
    // The view's own attribute, else its superview's direction, else the interface's. A view laid
    // out right to left shows its subviews mirrored: each frame is read from the right edge, and
    // moves and slides run the other way; what a view draws itself (text, pictures) is not mirrored.
    bool isRightToLeft() const;
    // The interface's direction: right to left for a right-to-left interface language. Every window
    // lays out again in it.
    static Qt::LayoutDirection userInterfaceLayoutDirection();
    static void setUserInterfaceLayoutDirection(Qt::LayoutDirection direction);
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    View *superview() const { return superview_; }
    const std::vector<View *> &subviews() const { return subviews_; }
    // The window showing this view, or nullptr.
    Window *window() const;
    void addSubview(View *view);
    void insertSubview(View *view, int index);
    void insertSubviewBelow(View *view, View *sibling);
    void insertSubviewAbove(View *view, View *sibling);
    void bringSubviewToFront(View *view);
    void sendSubviewToBack(View *view);
    // The view leaves the tree and belongs to the caller again (delete it or add it elsewhere).
    // Subclasses that stop work on leaving override it and call this one.
    virtual void removeFromSuperview();
    bool isDescendantOf(const View *view) const;

    // Lays out the subviews; called by the layout pass after setNeedsLayout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    // Runs the pending layout of this view and its subviews now.
    void layoutIfNeeded();
    // Told before (false) and after (true) this view's own layoutSubviews: where a view controller
    // hears its will/did-layout hooks. One observer; null removes it.
    void setLayoutObserver(std::function<void(bool laidOut)> observer) { layoutObserver_ = std::move(observer); }
    // Told when this view enters (true) or leaves (false) a window, also when an ancestor moves:
    // where a child view controller hears that it appears or disappears. One observer.
    void setWindowObserver(std::function<void(bool inWindow)> observer) { windowObserver_ = std::move(observer); }
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();

    // Custom drawing, in the view's own coordinates; `rect` is the area to draw (the bounds).
    virtual void draw(QPainter &painter, const QRectF &rect);
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }

    // Coordinates between this view and another (nullptr: the window).
    QPointF convertPoint(const QPointF &point, const View *to) const;
    QPointF convertPointFrom(const QPointF &point, const View *from) const;
    QRectF convertRect(const QRectF &rect, const View *to) const;
    QRectF convertRectFrom(const QRectF &rect, const View *from) const;

    // Whether a point (own coordinates) is on the view; override to widen or narrow the target.
    virtual bool pointInside(const QPointF &point) const;
    // The deepest visible, interactive view under the point (own coordinates), front first.
    virtual View *hitTest(const QPointF &point);

    // Touches that reach this view; by default they go on to the superview.
    virtual void touchesBegan(Touch &touch);
    virtual void touchesMoved(Touch &touch);
    virtual void touchesEnded(Touch &touch);
    virtual void touchesCancelled(Touch &touch);

    // The view takes the recogniser.
    void addGestureRecognizer(GestureRecognizer *recognizer);
    void removeGestureRecognizer(GestureRecognizer *recognizer);
    const std::vector<GestureRecognizer *> &gestureRecognizers() const { return recognizers_; }

    // The first responder receives typed text; text fields and text views override these.
    virtual bool canBecomeFirstResponder() const { return false; }
    // The current first responder resigns first; when it refuses, this view does not become one.
    // Text inputs override both to run their delegates and show or hide the keyboard.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    virtual void insertText(const QString &text);
    // The delete key: the selection, or else the character before the cursor, goes.
    virtual void deleteBackward();
    // Replaces `old`, the text just before the cursor, by `text` in one edit, as an input method
    // does while it composes a syllable. False when the text before the cursor is not `old` or the
    // edit was refused (nothing changed).
    virtual bool replaceTextBeforeCursor(const QString &old, const QString &text);

    QImage renderImage(double scale) const { return layer_->renderImage(scale); }

    // --- Animation blocks. Inside `animations`, setting frame, bounds, centre, transform, alpha,
    // background colour or the layer's corner radius sets the model at once and animates what is
    // shown from its present value to the new one. Outside a block nothing animates. ---
    using Animations = std::function<void()>;
    // Called once every animation of the block has stopped: finished is false when any was
    // replaced by a later animation of the same property or removed (the view left its superview),
    // or when one of the block's views was destroyed. Blocks that animate nothing (zero duration,
    // no changes) complete at the next turn of the main queue. Guarded by the views the block
    // changed (and a transition's view): never called once all of them have been destroyed.
    using Completion = std::function<void(bool finished)>;
    static void animateWithDuration(double duration, Animations animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, AnimationOptions options, Animations animations,
                                    Completion completion = {});
    // Spring: dampingRatio below 1 overshoots; initialVelocity is relative to the whole change per second.
    static void animateWithDuration(double duration, double delay, double dampingRatio, double initialVelocity,
                                    AnimationOptions options, Animations animations, Completion completion = {});
    // Keyframes: inside `animations`, each addKeyframe block's changes happen over its share of the
    // duration (relative start and duration, 0..1). Options take the calculation mode and a curve.
    static void animateKeyframes(double duration, double delay, AnimationOptions options, Animations animations,
                                 Completion completion = {});
    static void addKeyframe(double relativeStart, double relativeDuration, Animations animations);
    // Cross dissolve from what the view shows now to what it shows after `animations` (content,
    // colours, geometry), other transition styles shown as a cross dissolve too.
    static void transitionWithView(View *view, double duration, AnimationOptions options, Animations animations,
                                   Completion completion = {});
    // Replaces fromView by toView in fromView's superview (or, with ShowHideTransitionViews, hides
    // one and shows the other) with a transition of the superview.
    static void transitionFromView(View *fromView, View *toView, double duration, AnimationOptions options,
                                   Completion completion = {});
    // Changes inside take effect without animation, even within an animation block.
    static void performWithoutAnimation(Animations animations);

    // False for a view whose subviews are its drawing, placed by its own alignment (a button's
    // picture and title): laid out right to left it is placed mirrored, its content is not.
    virtual bool mirrorsSubviews() const { return true; }

protected:
    // The direction the view reads changed (its own, a superview's or the interface's).
    virtual void directionDidChange() {}

private:
    friend class GestureRecognizer;
    friend class Window;
    void resizeSubviews(const QSizeF &oldSize);
    static void stopAnimations(View *view);
    static void tellWindow(View *view, bool inWindow);
    void adopt(View *view);
    // The direction this view and its subviews read changed: place, lay out and draw them again.
    void directionChanged();

    std::unique_ptr<Layer> layer_;
    View *superview_ = nullptr;
    Window *window_ = nullptr; // set on the window's own view only
    std::vector<View *> subviews_;
    std::vector<GestureRecognizer *> recognizers_;
    std::function<void(bool)> layoutObserver_;
    std::function<void(bool)> windowObserver_;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    int tag_ = 0;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    SemanticContentAttribute semantic_ = SemanticContentAttribute::Unspecified;
    AutoresizingMask autoresizingMask_;
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::View::AutoresizingMask)
