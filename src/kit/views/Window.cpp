/*
 * Turns mouse input into touches for a tree of views and keeps a picture of that tree up to date.
 * A press hit-tests the tree and opens a sequence; moves and the release go to the sequence's
 * recognisers first and then to the touched view, unless a recogniser has claimed the touch. Scene
 * changes gather in a dirty region, and renderImage() redraws just that after running pending
 * layout. Swapping the root controller relinks the presentation chain between the "begin" and
 * "end" halves of the appearance hooks. Handlers may end a touch while it is being delivered, so
 * the sequence is checked again after each round of calls.
 */
#include "kit/views/Window.h"

#include "kit/gestures/GestureRecognizer.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/gestures/Touch.h"
#include "kit/render/LayerItem.h"
#include "kit/views/View.h"
#include "kit/services/RemoteControlCenter.h"
#include "kit/screens/ViewController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

namespace kit {

namespace {
// A QPointer, so the slot reads null once the key window has been destroyed.
QPointer<Window> &keyWindowSlot()
{
    static QPointer<Window> window;
    return window;
}

// One consenting delegate is enough. Each is asked with its own recogniser first, and a recogniser
// without a delegate counts as a no.
bool simultaneous(GestureRecognizer *a, GestureRecognizer *b)
{
    return (a->delegate() && a->delegate()->shouldRecognizeSimultaneously(*a, *b))
        || (b->delegate() && b->delegate()->shouldRecognizeSimultaneously(*b, *a));
}

// Taps within this time and distance of the last one count as a multiple tap.
constexpr double kMultipleTapTime = 0.35;
constexpr double kMultipleTapDistance = 20;

// The window's scene, whose white background is drawn only where no screen covers it.
class WindowScene : public QGraphicsScene
{
public:
    WindowScene(Window *window, const View &root) : QGraphicsScene(window), root_(root) {}

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override
    {
        if (!LayerItem::coveredOpaquely(*root_.layer(), rect))
            QGraphicsScene::drawBackground(painter, rect);
    }

private:
    const View &root_;
};

// Each painting of the window on a display is a frame of the layers' stores.
class DisplayFrames : public QObject
{
public:
    using QObject::QObject;
    // Returning false lets the paint event go on to the viewport; the filter only listens.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            LayerItem::beginFrame();
        return false;
    }
};
} // namespace

// bounds() reads deviceClass_, which must therefore stay declared before view_. The view in turn
// exists before the scene, which keeps a reference to it.
Window::Window(Device::Class deviceClass)
    : deviceClass_(deviceClass), view_(std::make_unique<View>(bounds()))
{
    scene_ = new WindowScene(this, *view_);
    // Items move every animation frame; an index would be rebuilt constantly for little gain.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene_->setSceneRect(bounds());
    scene_->setBackgroundBrush(Qt::white);
    // What changed, in scene coordinates: the only regions the next frame draws again.
    connect(scene_, &QGraphicsScene::changed, this, [this](const QList<QRectF> &rects) {
        // Before the first renderImage() the frame is null and its rectangle empty, so nothing is
        // collected here; that first call marks the whole frame dirty itself.
        const QRect screen = frame_.rect();
        for (const QRectF &r : rects) {
            const QRectF device(r.x() * scale(), r.y() * scale(), r.width() * scale(), r.height() * scale());
            // Rounded outwards and widened by a pixel for antialiased edges, then clipped to the
            // frame. At scale 2, x 10.2 and width 5 give pixels 20.4 to 30.4, aligned to 20 to 31,
            // and finally 19 to 32.
            dirty_ += device.toAlignedRect().adjusted(-1, -1, 1, 1) & screen;
        }
    });
    view_->window_ = this;
    scene_->addItem(view_->layer()->graphicsItem());

    setScene(scene_);
    setSceneRect(bounds());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setFixedSize(bounds().size().toSize());
    setWindowTitle(QCoreApplication::applicationName());
    // A graphics view paints in its viewport, so the paint events arrive there and not at the
    // window.
    viewport()->installEventFilter(new DisplayFrames(this));
}

Window::~Window()
{
    // Others may share the controller and keep it alive after the window, so its pointer back is
    // cleared first.
    if (rootController_)
        rootController_->window_ = nullptr;
    rootController_.reset();
    sequence_.reset();
    // The scheduled callback captures this window and must not run after it.
    if (layoutToken_)
        Clock::shared().cancel(layoutToken_);
    // Destroyed by hand while the other members still exist; left to the reverse order of
    // declaration, the view tree would go after firstResponder_ and sequence_.
    view_.reset();
}

void Window::setRootView(View *view)
{
    // Also keeps the view passed in from being deleted as the old one.
    if (view == rootView_)
        return;
    // This leaves rootView_ null, so the delete below does not touch a view that belongs to a
    // controller.
    if (rootController_)
        setRootViewController(nullptr);
    delete rootView_;
    rootView_ = view;
    if (view) {
        view->setFrame(bounds());
        view_->insertSubview(view, 0);
    }
}

std::vector<ViewController *> Window::presentationChain() const
{
    std::vector<ViewController *> chain;
    for (ViewController *c = rootController_.get(); c; c = c->presentedViewController())
        chain.push_back(c);
    return chain;
}

ViewController *Window::topViewController() const
{
    const auto chain = presentationChain();
    return chain.empty() ? nullptr : chain.back();
}

// Works in a fixed order: collect the old chain, send the first half of the hooks, cut the old
// links, install the new root, send the second half. The hooks are sent only once
// controllersShown_ is set.
void Window::setRootViewController(const std::shared_ptr<ViewController> &controller)
{
    if (controller == rootController_)
        return;
    if (controller && controller->parentViewController()) {
        qWarning("kit: setRootViewController: a child controller cannot be the root");
        return;
    }
    std::shared_ptr<ViewController> old = rootController_;
    // Everything of the old chain, and what the new root had below it.
    std::vector<std::shared_ptr<ViewController>> oldChain;
    // Stops at the new root if it is part of the old chain. With A presenting B presenting C and B
    // as the new root, only A is old, and C stays presented by B.
    for (ViewController *c = old.get(); c; c = c->presentedViewController()) {
        if (c == controller.get())
            break;
        // A presented controller is owned by its presenter's presented_, so the shared pointer is
        // copied from there. These copies keep the old controllers alive until their last hook,
        // after the links are cut.
        oldChain.push_back(c == old.get() ? old : c->presentingViewController()->presented_);
    }
    if (!old)
        delete rootView_; // a plain root view goes; a controller's view belongs to its controller
    rootView_ = nullptr;
    // Read before anything changes: a controller already on show gets no appearance hooks for
    // becoming the root.
    const bool newShown = controller && controller->isVisible();
    if (controller)
        controller->view();
    std::vector<ViewController *> leaving;
    if (controllersShown_) {
        // Top screen first; those that have already disappeared are not told again.
        for (auto it = oldChain.rbegin(); it != oldChain.rend(); ++it)
            if ((*it)->appearance_ != ViewController::Appearance::Disappeared)
                leaving.push_back(it->get());
        for (ViewController *c : leaving)
            c->beginAppearanceTransition(false, false);
        if (controller && !newShown)
            controller->beginAppearanceTransition(true, false);
    }
    // The old screens leave the window; their links go so they can be released.
    for (const auto &c : oldChain) {
        // The view comes out before the slot is deleted, since it belongs to its controller.
        if (c->view_)
            c->view_->removeFromSuperview();
        delete c->slot_.data();
        c->slot_ = nullptr;
        c->window_ = nullptr;
    }
    // The new root was presented by another controller: both directions of that link are cut and
    // its old slot goes, so that it can stand as the root.
    if (controller && controller->presenting_) {
        ViewController *presenter = controller->presenting_;
        controller->presenting_ = nullptr;
        controller->view()->removeFromSuperview();
        delete controller->slot_.data();
        controller->slot_ = nullptr;
        presenter->presented_.reset();
    }
    for (const auto &c : oldChain) {
        // The back pointer is cleared before the owner lets go, as the presented controller may
        // live on elsewhere.
        if (c->presented_ && c->presented_ != controller)
            c->presented_->presenting_ = nullptr;
        c->presented_.reset();
        c->presenting_ = nullptr;
    }
    rootController_ = controller;
    if (controller) {
        controller->window_ = this;
        rootView_ = controller->view();
        controller->putViewHome();
        // A full-screen controller that the new root still presents covers it, so the root's view
        // stays hidden.
        rootView_->setHidden(controller->presentedViewController()
                             && controller->presentedViewController()->modalPresentationStyle()
                                 == ViewController::ModalPresentationStyle::FullScreen);
    }
    if (controllersShown_) {
        // The raw pointers in "leaving" are still valid because oldChain holds the controllers
        // until this method returns.
        for (ViewController *c : leaving)
            c->endAppearanceTransition();
        if (controller && !newShown)
            controller->endAppearanceTransition();
    }
}

void Window::insertPresentationView(View *view)
{
    // Without overlays the view goes on top; otherwise it takes the index of the lowest overlay.
    // For root, sheet, alert that is 2, giving root, sheet, new view, alert.
    int index = int(view_->subviews().size());
    for (int i = 0; i < int(view_->subviews().size()); ++i)
        if (view_->subviews()[size_t(i)]->property("kitOverlay").toBool()) {
            index = i;
            break;
        }
    view_->insertSubview(view, index);
}

void Window::addOverlayView(View *view)
{
    // The mark by which insertPresentationView() recognises overlays.
    view->setProperty("kitOverlay", true);
    view_->addSubview(view);
}

void Window::makeKeyAndVisible()
{
    keyWindowSlot() = this;
    show();
    if (controllersShown_)
        return;
    controllersShown_ = true;
    // The root and the screens seen through the top one appear, bottom first.
    auto chain = presentationChain();
    std::vector<ViewController *> visible;
    // Walks down from the top and stops at a full-screen controller, which hides what lies below.
    // For root A, full-screen B and a sheet C, just B and C appear; inserting at the front
    // restores the bottom-first order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        visible.insert(visible.begin(), *it);
        if ((*it)->modalPresentationStyle() == ViewController::ModalPresentationStyle::FullScreen && *it != chain.front())
            break;
    }
    for (ViewController *c : visible)
        c->beginAppearanceTransition(true, false);
    for (ViewController *c : visible)
        c->endAppearanceTransition();
}

Window *Window::keyWindow() { return keyWindowSlot(); }

void Window::scheduleLayout()
{
    layoutPending_ = true;
    // Requests made while a callback is waiting share its single pass.
    if (layoutToken_ && Clock::shared().isScheduled(layoutToken_))
        return;
    layoutToken_ = Clock::shared().schedule(0, [this] {
        // Cleared before the pass, so that a request made during it can schedule another.
        layoutToken_ = 0;
        layoutIfNeeded();
    }, this);
}

void Window::layoutIfNeeded()
{
    // Cleared first: a request made during the pass stays pending instead of being wiped out after
    // it.
    layoutPending_ = false;
    view_->layoutIfNeeded();
}

const QImage &Window::renderImage()
{
    QElapsedTimer timer;
    timer.start();
    // A scope guard, so the early return for an unchanged screen is timed too.
    const auto timed = qScopeGuard([&] { lastRenderMilliseconds_ = double(timer.nsecsElapsed()) / 1e6; });
    // Layout comes before the scene's changes are collected, so what it moves is drawn in this
    // same frame.
    if (layoutPending_)
        layoutIfNeeded();
    // The frame must exist before the changes are delivered below, because their handler clips
    // them to it.
    if (frame_.isNull()) {
        frame_ = QImage((bounds().size() * scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
        dirty_ = frame_.rect();
    }
    LayerItem::beginFrame();
    // The scene reports its changes from the event loop; collect them now.
    QCoreApplication::sendPostedEvents(scene_, QEvent::MetaCall);
    if (dirty_.isEmpty())
        return frame_;
    ++renderedFrames_;
    QPainter painter(&frame_);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Many small pieces cost more in traversal than one rectangle around them.
    const std::vector<QRect> pieces = dirty_.rectCount() > 8 ? std::vector<QRect>{dirty_.boundingRect()}
                                                              : std::vector<QRect>(dirty_.begin(), dirty_.end());
    for (const QRect &piece : pieces) {
        painter.setClipRect(piece);
        // The same piece in points, so it is drawn without stretching: 30 by 20 pixels at scale 2
        // come from 15 by 10 points.
        const QRectF source(piece.x() / scale(), piece.y() / scale(), piece.width() / scale(), piece.height() / scale());
        scene_->render(&painter, QRectF(piece), source, Qt::IgnoreAspectRatio);
    }
    dirty_ = QRegion();
    return frame_;
}

Window::Sequence::Sequence() = default;

void Window::setFirstResponder(View *view) { firstResponder_ = view; }

// Drops the first responder when the part of the tree that holds it is leaving.
void Window::viewWillLeave(View *view)
{
    if (firstResponder_ && firstResponder_->isDescendantOf(view))
        firstResponder_ = nullptr;
}

template <typename Fn>
void Window::forRecognizers(const QPointF &point, Fn fn)
{
    // Iterates over a copy, because a handler may end the sequence and destroy the original list.
    // For the same reason each round checks that the recogniser and the sequence still exist. The
    // location is set before the handler runs, so it can rely on it.
    const auto recognizers = sequence_->recognizers;
    for (const QPointer<GestureRecognizer> &recognizer : recognizers) {
        if (!recognizer || !sequence_ || recognizer->isFinished())
            continue;
        recognizer->location_ = point;
        fn(*recognizer, *sequence_->touch);
    }
}

void Window::touchBegan(const QPointF &point)
{
    // There is one touch at a time; a sequence still open is cancelled before the new one starts.
    if (sequence_)
        touchCancelled();
    // Hit testing needs current frames, so pending layout runs first.
    if (layoutPending_)
        layoutIfNeeded();
    View *hit = view_->hitTest(view_->convertPointFrom(point, nullptr));
    if (!hit)
        return;
    const double now = Clock::shared().now();
    // Measured from the last lift to this press; a negative time means there was none. After a
    // single tap lifted at 1.00, a press at 1.30 and 5 points away has tap count 2, while one at
    // 1.40 is too late and starts again at 1.
    const bool again = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultipleTapTime
        && QLineF(point, lastTapPoint_).length() <= kMultipleTapDistance;
    sequence_.emplace();
    sequence_->touch = std::make_unique<Touch>(this, hit, point, now, again ? lastTapCount_ + 1 : 1);
    // The recognisers of the touched view and of every view above it, nearest first.
    for (View *v = hit; v; v = v->superview()) {
        for (GestureRecognizer *recognizer : v->gestureRecognizers()) {
            if (!recognizer->isEnabled())
                continue;
            if (recognizer->delegate() && !recognizer->delegate()->shouldReceiveTouch(*recognizer, *sequence_->touch))
                continue;
            // A recogniser still finished from earlier would be skipped by forRecognizers(), so it
            // starts afresh.
            if (recognizer->isFinished())
                recognizer->resetState();
            sequence_->recognizers.push_back(recognizer);
        }
    }
    forRecognizers(point, [](GestureRecognizer &r, Touch &t) { r.touchesBegan(t); });
    // The recognisers have gone first; the view hears of the touch only if none of them has
    // claimed it or ended the sequence.
    if (sequence_ && !sequence_->viewCancelled && sequence_->touch->view())
        sequence_->touch->view()->touchesBegan(*sequence_->touch);
}

void Window::touchMoved(const QPointF &point)
{
    if (!sequence_)
        return;
    sequence_->touch->update(Touch::Phase::Moved, point, Clock::shared().now());
    forRecognizers(point, [](GestureRecognizer &r, Touch &t) { r.touchesMoved(t); });
    if (sequence_ && !sequence_->viewCancelled && sequence_->touch->view())
        sequence_->touch->view()->touchesMoved(*sequence_->touch);
}

void Window::touchEnded(const QPointF &point)
{
    if (!sequence_)
        return;
    Touch &touch = *sequence_->touch;
    touch.update(Touch::Phase::Ended, point, Clock::shared().now());
    // Saved before delivery, since a handler may end the sequence and destroy the touch. The next
    // touchBegan() compares against these values.
    lastTapTime_ = touch.timestamp();
    lastTapPoint_ = point;
    lastTapCount_ = touch.tapCount();
    forRecognizers(point, [](GestureRecognizer &r, Touch &t) { r.touchesEnded(t); });
    if (sequence_ && !sequence_->viewCancelled && sequence_->touch->view())
        sequence_->touch->view()->touchesEnded(*sequence_->touch);
    endSequence();
}

// Ends the touch at its last known location. The last tap's values are left alone, so a cancelled
// touch does not count towards a multiple tap.
void Window::touchCancelled()
{
    if (!sequence_)
        return;
    Touch &touch = *sequence_->touch;
    touch.update(Touch::Phase::Cancelled, touch.locationInView(nullptr), Clock::shared().now());
    forRecognizers(touch.locationInView(nullptr), [](GestureRecognizer &r, Touch &t) { r.touchesCancelled(t); });
    if (sequence_ && !sequence_->viewCancelled && sequence_->touch->view())
        sequence_->touch->view()->touchesCancelled(*sequence_->touch);
    endSequence();
}

void Window::endSequence()
{
    if (!sequence_)
        return;
    // Finished recognisers are made ready for the next touch; the others keep their state.
    for (const QPointer<GestureRecognizer> &recognizer : sequence_->recognizers)
        if (recognizer && recognizer->isFinished())
            recognizer->resetState();
    sequence_.reset();
}

// Tells whether a recogniser may start now. Outside a touch nothing competes, so the answer is
// yes; otherwise one running gesture that may not run alongside it is enough to refuse.
bool Window::mayRecognize(GestureRecognizer *recognizer) const
{
    if (!sequence_)
        return true;
    // A gesture already under way keeps the touch unless both may run together.
    for (const QPointer<GestureRecognizer> &other : sequence_->recognizers) {
        if (!other || other == recognizer)
            continue;
        const bool running = other->state() == GestureRecognizer::State::Began || other->state() == GestureRecognizer::State::Changed;
        if (running && !simultaneous(recognizer, other))
            return false;
    }
    return true;
}

void Window::recognized(GestureRecognizer *recognizer)
{
    if (!sequence_)
        return;
    // Fails the competitors still undecided, except those allowed to run together with the winner.
    // A copy again, as a state change may run code that ends the sequence.
    const auto others = sequence_->recognizers;
    for (const QPointer<GestureRecognizer> &other : others)
        if (other && other != recognizer && other->state() == GestureRecognizer::State::Possible && !simultaneous(recognizer, other))
            other->setState(GestureRecognizer::State::Failed);
    if (sequence_ && recognizer->cancelsTouchesInView() && !sequence_->viewCancelled) {
        // Set before the view is told, so it is cancelled once at most and later moves and the
        // lift pass it by.
        sequence_->viewCancelled = true;
        if (View *view = sequence_->touch->view()) {
            Touch &touch = *sequence_->touch;
            // The view sees a cancelled touch, but for the recognisers it goes on, so the real
            // phase is put back afterwards.
            const Touch::Phase phase = touch.phase();
            touch.setPhase(Touch::Phase::Cancelled);
            view->touchesCancelled(touch);
            touch.setPhase(phase);
        }
    }
}

bool Window::passesToWidget(const QPoint &position) const
{
    // Embedded text widgets take the mouse themselves.
    return qgraphicsitem_cast<QGraphicsProxyWidget *>(itemAt(position)) != nullptr;
}

void Window::keyPressEvent(QKeyEvent *event)
{
    // A key with a remote-control event is accepted and stops here; it does not reach the graphics
    // view as well.
    if (const auto remote = RemoteControlCenter::eventForKey(event->key())) {
        RemoteControlCenter::shared().sendEvent(*remote);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void Window::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and presses on embedded widgets, get the graphics view's usual handling and
    // open no sequence.
    if (passesToWidget(event->position().toPoint()) || event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    touchBegan(mapToScene(event->position().toPoint()));
}

void Window::mouseMoveEvent(QMouseEvent *event)
{
    // Without a sequence the move belongs to whatever took the press, such as an embedded text
    // widget selecting text.
    if (!sequence_) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    touchMoved(mapToScene(event->position().toPoint()));
}

void Window::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a touch does not end it.
    if (!sequence_ || event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    touchEnded(mapToScene(event->position().toPoint()));
}

} // namespace kit
