/*
 * Keeps a tree of views and the tree of their layers in step: geometry lives in the layer, while
 * the view holds the parent links, the order of the subviews and the flags. A superview deletes
 * the subviews it still has when it is destroyed. Changes of size or direction only mark views for
 * layout, and a later layoutIfNeeded pass from above does the work. Touches travel the other way,
 * from the view hitTest finds up through its superviews. Just the topmost view of a tree knows the
 * window, so whatever needs it walks up the superviews, and a detached tree has none.
 */
#include "kit/views/View.h"

#include "kit/gestures/GestureRecognizer.h"
#include "kit/views/Window.h"
#include "kit/animation/AnimationEngine.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>

namespace kit {

namespace {
// Views set to right to left whatever the interface's direction: while there are none and the
// interface reads left to right, no view needs to look up its ancestors' attributes.
int gViewsForcedRightToLeft = 0;

ContentsGravity gravityFor(View::ContentMode mode)
{
    // Redraw scales like ScaleToFill; the two differ in resizeSubviews, which asks for a new
    // drawing for Redraw alone.
    switch (mode) {
    case View::ContentMode::ScaleToFill: case View::ContentMode::Redraw: return ContentsGravity::Resize;
    case View::ContentMode::ScaleAspectFit: return ContentsGravity::ResizeAspect;
    case View::ContentMode::ScaleAspectFill: return ContentsGravity::ResizeAspectFill;
    case View::ContentMode::Center: return ContentsGravity::Center;
    case View::ContentMode::Top: return ContentsGravity::Top;
    case View::ContentMode::Bottom: return ContentsGravity::Bottom;
    case View::ContentMode::Left: return ContentsGravity::Left;
    case View::ContentMode::Right: return ContentsGravity::Right;
    case View::ContentMode::TopLeft: return ContentsGravity::TopLeft;
    case View::ContentMode::TopRight: return ContentsGravity::TopRight;
    case View::ContentMode::BottomLeft: return ContentsGravity::BottomLeft;
    case View::ContentMode::BottomRight: return ContentsGravity::BottomRight;
    }
    return ContentsGravity::Resize;
}

// Shares a change of the superview's length among the flexible parts of one axis, in proportion to
// their current lengths (evenly when they are all zero).
void resizeAxis(double &origin, double &length, double oldParent, double delta, bool flexStart, bool flexLength, bool flexEnd)
{
    // The end margin is never stored: it is what remains of the parent after origin and length, so
    // its share of the change needs no assignment.
    const int count = int(flexStart) + int(flexLength) + int(flexEnd);
    if (count == 0 || delta == 0)
        return;
    const double start = origin;
    const double end = oldParent - origin - length;
    // Example: origin 10 and length 60 in a parent of 100 leave an end margin of 30. With a
    // flexible length and end, parts is 90; a delta of 30 gives the length 20 and leaves 10 to the
    // margin, so the result is 10, 80 and 40 in a parent of 130.
    const double parts = (flexStart ? start : 0) + (flexLength ? length : 0) + (flexEnd ? end : 0);
    auto share = [&](bool flexible, double value) {
        if (!flexible)
            return 0.0;
        return parts > 0 ? delta * value / parts : delta / count;
    };
    const double grow = share(flexLength, length);
    origin += share(flexStart, start);
    length += grow;
}
} // namespace

View::View(const QRectF &frame) : View(frame, nullptr) {}

// A caller may bring its own layer; null gets a plain one. Either way the layer is taken from any
// parent it had and pointed back at this view.
View::View(const QRectF &frame, Layer *layer) : layer_(layer ? layer : new Layer)
{
    layer_->setParent(nullptr);
    layer_->view_ = this;
    layer_->setFrame(frame);
}

View::~View()
{
    // The count covers living views, so a forced view has to take itself out, or isRightToLeft
    // would lose its shortcut for good.
    if (semantic_ == SemanticContentAttribute::ForceRightToLeft)
        --gViewsForcedRightToLeft;
    if (superview_)
        superview_->subviews_.erase(std::find(superview_->subviews_.begin(), superview_->subviews_.end(), this));
    // Subviews first: their layers hang below this view's layer.
    const auto subviews = subviews_;
    // Each subview's destructor erases it from subviews_, so the loop runs over a copy.
    for (View *sub : subviews)
        delete sub;
    // The recognisers are Qt children and are deleted by QObject's destructor, after this view's
    // own members are gone; they must not point at it by then.
    for (GestureRecognizer *recognizer : recognizers_)
        recognizer->view_ = nullptr;
}

void View::setFrame(const QRectF &frame)
{
    // The old size is read before the layer changes. A frame that only moves leaves the bounds'
    // size alone and costs no layout.
    const QSizeF oldSize = bounds().size();
    layer_->setFrame(frame);
    if (bounds().size() != oldSize)
        resizeSubviews(oldSize);
}

void View::setBounds(const QRectF &bounds)
{
    const QSizeF oldSize = this->bounds().size();
    layer_->setBounds(bounds);
    // Changing just the origin of the bounds, as scrolling does, neither resizes the subviews nor
    // asks for layout.
    if (bounds.size() != oldSize)
        resizeSubviews(oldSize);
}

// Runs after the layer has its new size, so bounds() is the new one and the old one must be passed
// in. Setting a subview's frame leads back here for its own subviews, which carries the change
// down the tree.
void View::resizeSubviews(const QSizeF &oldSize)
{
    setNeedsLayout();
    if (contentMode_ == ContentMode::Redraw)
        setNeedsDisplay();
    if (!autoresizesSubviews_)
        return;
    const QSizeF newSize = bounds().size();
    for (View *sub : subviews_) {
        const AutoresizingMask m = sub->autoresizingMask_;
        if (m == None)
            continue;
        QRectF f = sub->frame();
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        resizeAxis(x, w, oldSize.width(), newSize.width() - oldSize.width(), m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin);
        resizeAxis(y, h, oldSize.height(), newSize.height() - oldSize.height(), m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin);
        sub->setFrame(QRectF(x, y, w, h));
    }
}

// Searches depth first, starting with the view itself; with duplicate tags the first one met wins.
View *View::viewWithTag(int tag)
{
    if (tag_ == tag)
        return this;
    for (View *sub : subviews_)
        if (View *found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    layer_->setContentsGravity(gravityFor(mode));
}

bool View::isRightToLeft() const
{
    const bool interface = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // Views forced left to right need no count of their own: in a left-to-right interface they
    // give the same answer as this shortcut.
    if (!interface && gViewsForcedRightToLeft == 0)
        return false;
    // The nearest forced attribute wins, the view's own first, so a forced view decides for
    // everything below it that is not forced itself.
    for (const View *v = this; v; v = v->superview_) {
        switch (v->semantic_) {
        case SemanticContentAttribute::ForceLeftToRight: return false;
        case SemanticContentAttribute::ForceRightToLeft: return true;
        case SemanticContentAttribute::Unspecified: break;
        }
    }
    return interface;
}

void View::setSemanticContentAttribute(SemanticContentAttribute attribute)
{
    if (semantic_ == attribute)
        return;
    // The difference of the two tests is 1, 0 or -1: Unspecified to ForceRightToLeft adds one, and
    // Unspecified to ForceLeftToRight changes nothing. The count and semantic_ are set before
    // directionChanged, so code asking isRightToLeft during it gets the new answer.
    gViewsForcedRightToLeft += (attribute == SemanticContentAttribute::ForceRightToLeft)
                               - (semantic_ == SemanticContentAttribute::ForceRightToLeft);
    semantic_ = attribute;
    directionChanged();
}

void View::directionChanged()
{
    layer_->placeSublayersAgain();
    directionDidChange();
    setNeedsLayout();
    setNeedsDisplay();
    for (View *sub : subviews_)
        sub->directionChanged();
}

Qt::LayoutDirection View::userInterfaceLayoutDirection()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void View::setUserInterfaceLayoutDirection(Qt::LayoutDirection direction)
{
    if (direction == userInterfaceLayoutDirection())
        return;
    QGuiApplication::setLayoutDirection(direction);
    // The direction is already switched here, so the views read the new one as they are told.
    // Widgets that are not kit windows, and windows without a root view, are passed over.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->rootView())
            window->rootView()->directionChanged();
    }
}

Window *View::window() const
{
    const View *top = this;
    while (top->superview_)
        top = top->superview_;
    return top->window_;
}

// Does the bookkeeping of a new parent only: insertSubview puts the view into the list and places
// its layer afterwards.
void View::adopt(View *view)
{
    if (view->superview_ && view->superview_ != this) {
        auto &siblings = view->superview_->subviews_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), view));
    } else if (view->superview_ == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    }
    // superview_ still names the old parent here, so this is the direction the view had before the
    // move.
    const bool wasRightToLeft = view->isRightToLeft();
    view->superview_ = this;
    view->setParent(this);
    if (view->isRightToLeft() != wasRightToLeft)
        view->directionChanged();
}

void View::addSubview(View *view) { insertSubview(view, int(subviews_.size())); }

void View::insertSubview(View *view, int index)
{
    // A view cannot go inside itself or its own descendant; that would close the superview chain
    // into a loop, and the walks up it would not end.
    if (!view || view == this || isDescendantOf(view))
        return;
    const bool wasInWindow = view->window() != nullptr;
    adopt(view);
    // Clamped after adopt, which shortens the list when the view was already here: adding A again
    // to A, B, C asks for index 3, but B, C only allow 2, giving B, C, A.
    index = std::clamp(index, 0, int(subviews_.size()));
    subviews_.insert(subviews_.begin() + index, view);
    // The layer goes just below the layer of the subview now after it, else above everything.
    if (size_t(index) + 1 < subviews_.size())
        layer_->insertSublayerBelow(view->layer(), subviews_[size_t(index) + 1]->layer());
    else
        layer_->addSublayer(view->layer());
    view->setNeedsLayout();
    // A view moved about within a window is not told again.
    if (!wasInWindow && window())
        tellWindow(view, true);
}

void View::tellWindow(View *view, bool inWindow)
{
    // The observer may delete the view, and the guard then turns null.
    const QPointer<View> guard = view;
    if (view->windowObserver_)
        view->windowObserver_(inWindow);
    if (!guard)
        return;
    const auto subviews = view->subviews_;
    for (View *sub : subviews)
        tellWindow(sub, inWindow);
}

void View::insertSubviewBelow(View *view, View *sibling)
{
    if (view == sibling)
        return;
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    int index = it == subviews_.end() ? 0 : int(it - subviews_.begin());
    // insertSubview takes the view out first, which shifts a later sibling down by one: putting A
    // below C in A, B, C starts from index 2, goes to 1 and gives B, A, C. An unknown sibling
    // sends the view to the back.
    if (view && view->superview_ == this && std::find(subviews_.begin(), subviews_.end(), view) < it)
        --index;
    insertSubview(view, index);
}

void View::insertSubviewAbove(View *view, View *sibling)
{
    if (view == sibling)
        return;
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // An unknown sibling puts the view in front of all.
    int index = it == subviews_.end() ? int(subviews_.size()) : int(it - subviews_.begin()) + 1;
    if (view && view->superview_ == this && std::find(subviews_.begin(), subviews_.end(), view) < it)
        --index;
    insertSubview(view, index);
}

void View::bringSubviewToFront(View *view)
{
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end())
        return;
    subviews_.erase(it);
    subviews_.push_back(view);
    // The layer moves along with the list entry, because hitTest goes by the list and the two
    // orders must agree.
    layer_->addSublayer(view->layer());
}

void View::sendSubviewToBack(View *view)
{
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end())
        return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    layer_->insertSublayer(view->layer(), 0);
}

void View::removeFromSuperview()
{
    if (!superview_)
        return;
    // Taken while the view is still attached: once superview_ is cleared, window() could no longer
    // find it.
    Window *w = window();
    if (w)
        w->viewWillLeave(this);
    stopAnimations(this);
    auto &siblings = superview_->subviews_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    superview_ = nullptr;
    layer_->removeFromSuperlayer();
    // With no Qt parent left, the caller owns the view.
    setParent(nullptr);
    // Told last, since the observer may delete the view and nothing here touches it afterwards.
    if (w)
        tellWindow(this, false);
}

void View::stopAnimations(View *view)
{
    // A view leaving the tree ends its animations (and its subviews'), finished false.
    auto &engine = AnimationEngine::shared();
    // Tested again at each level, so the walk goes no deeper once nothing is running.
    if (engine.runningCount() == 0)
        return;
    engine.removeAll(*view->layer_);
    for (View *sub : view->subviews_)
        stopAnimations(sub);
}

// A view counts as its own descendant; null gives false.
bool View::isDescendantOf(const View *view) const
{
    for (const View *v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

void View::setNeedsLayout()
{
    // Without a window the flag simply stays set until a layout pass reaches the view;
    // insertSubview marks the view it adds, which schedules that pass if there is a window.
    needsLayout_ = true;
    if (Window *w = window())
        w->scheduleLayout();
}

void View::layoutIfNeeded()
{
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a setNeedsLayout made during the layout is kept for
        // another pass.
        needsLayout_ = false;
        if (layoutObserver_)
            layoutObserver_(false);
        layoutSubviews();
        if (layoutObserver_)
            layoutObserver_(true);
    }
    const auto subviews = subviews_;
    // Visited even when this view was clean, as a subview may be marked on its own. Going from
    // parent to child lets subviews resized above be laid out in the same pass.
    for (View *sub : subviews)
        sub->layoutIfNeeded();
}

// The base answer is the current size, so sizeToFit changes nothing until a subclass overrides
// this.
QSizeF View::sizeThatFits(const QSizeF &) const { return bounds().size(); }

void View::sizeToFit()
{
    setFrame(QRectF(frame().topLeft(), sizeThatFits(bounds().size())));
}

void View::draw(QPainter &, const QRectF &) {}

QPointF View::convertPoint(const QPointF &point, const View *to) const
{
    return layer_->convertPoint(point, to ? to->layer() : nullptr);
}

QPointF View::convertPointFrom(const QPointF &point, const View *from) const
{
    return from ? from->convertPoint(point, this) : layer_->transformTo(nullptr).inverted().map(point);
}

QRectF View::convertRect(const QRectF &rect, const View *to) const
{
    return layer_->convertRect(rect, to ? to->layer() : nullptr);
}

QRectF View::convertRectFrom(const QRectF &rect, const View *from) const
{
    return from ? from->convertRect(rect, this) : layer_->transformTo(nullptr).inverted().mapRect(rect);
}

bool View::pointInside(const QPointF &point) const
{
    const QRectF b = bounds();
    // The right and bottom edges are outside: in bounds from 0 to 100, 0 is in and 100 is out, so
    // a point on the shared edge of two adjoining views belongs to one of them.
    return point.x() >= b.left() && point.x() < b.right() && point.y() >= b.top() && point.y() < b.bottom();
}

View *View::hitTest(const QPointF &point)
{
    // A point outside these bounds never reaches the subviews, even where one sticks out.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01 || !pointInside(point))
        return nullptr;
    if (AnimationEngine::shared().blocksInteraction(*layer_))
        return nullptr;
    // Front to back, so of overlapping subviews the topmost one that accepts the point wins.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View *sub = *it;
        bool invertible = false;
        // From this view's coordinates to the subview's (each the one its subviews' frames are
        // written in).
        const QTransform toSub = (sub->layer_->layoutToDrawing() * sub->layer_->toSuperlayer(sub->layer_->model(), false)
                                  * layer_->layoutToDrawing())
                                     .inverted(&invertible);
        if (!invertible)
            continue; // scaled to nothing: no point lies on it
        if (View *hit = sub->hitTest(toSub.map(point)))
            return hit;
    }
    return this;
}

// The touch methods hand the touch up the superviews by default; an override that does not call
// the base ends the journey there.
void View::touchesBegan(Touch &touch)
{
    if (superview_)
        superview_->touchesBegan(touch);
}

void View::touchesMoved(Touch &touch)
{
    if (superview_)
        superview_->touchesMoved(touch);
}

void View::touchesEnded(Touch &touch)
{
    if (superview_)
        superview_->touchesEnded(touch);
}

void View::touchesCancelled(Touch &touch)
{
    if (superview_)
        superview_->touchesCancelled(touch);
}

void View::addGestureRecognizer(GestureRecognizer *recognizer)
{
    // Adding a recogniser twice is ignored, which keeps the list free of duplicates.
    if (!recognizer || recognizer->view_ == this)
        return;
    if (recognizer->view_)
        recognizer->view_->removeGestureRecognizer(recognizer);
    recognizer->setParent(this);
    recognizer->view_ = this;
    recognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(GestureRecognizer *recognizer)
{
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end())
        return;
    recognizers_.erase(it);
    recognizer->view_ = nullptr;
    recognizer->setParent(nullptr);
    // Deleted from the event loop rather than at once, so a recogniser's own handler may remove
    // it. The caller must not keep the pointer.
    recognizer->deleteLater();
}

bool View::becomeFirstResponder()
{
    Window *w = window();
    if (!w || !canBecomeFirstResponder())
        return false;
    if (isFirstResponder())
        return true;
    // The present first responder has to give way first; if it refuses, it keeps its place and
    // this view gets false.
    if (View *current = w->firstResponder(); current && !current->resignFirstResponder())
        return false;
    w->setFirstResponder(this);
    return true;
}

bool View::resignFirstResponder()
{
    if (!isFirstResponder())
        return false;
    // window() is not null here, since isFirstResponder has just found one.
    window()->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const
{
    const Window *w = window();
    return w && w->firstResponder() == this;
}

void View::insertText(const QString &) {}

void View::deleteBackward() {}

bool View::replaceTextBeforeCursor(const QString &, const QString &) { return false; }

} // namespace kit
