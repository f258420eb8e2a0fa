#pragma once

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/views/View.h"

#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class GestureRecognizer;
class Touch;
class View;
class ViewController;

// The app's one window: the screen of the emulated device. Its scene is the render tree of the
// views' layers; on a display it shows the screen at point size, and renderImage() draws it at the
// device scale without one. Mouse presses become touches through the same hit testing the test
// driver uses. The root view controller's view fills it; presented controllers' views lie above it in
// their own full-screen views, and alerts and banners above everything (overlays).
class Window : public QGraphicsView
{
    Q_OBJECT
public:
    explicit Window(Device::Class deviceClass = Device::current());
    ~Window() override;

    Device::Class deviceClass() const { return deviceClass_; }
    // The screen in points, and the pixels per point it is drawn at.
    QRectF bounds() const { return QRectF(QPointF(), Device::screenSize(deviceClass_)); }
    static double scale() { return Device::scale(); }
    bool isPad() const { return deviceClass_ == Device::Class::Pad; }

    // The window's own full-screen view: the top of the view tree, where hit testing starts.
    View *view() const { return view_.get(); }
    // The screen's content, filling the window; the window owns it and deletes the one it replaces.
    // For a plain view without a controller (tests, the placeholder screen).
    void setRootView(View *view);
    View *rootView() const { return rootView_; }
    // The screen's root controller; its view becomes the root view. Swapping it takes the old
    // controller's screens away (and what they presented) and sends the appearance hooks: old
    // viewWillDisappear, new viewWillAppear, old viewDidDisappear, new viewDidAppear. A controller
    // that was presented becomes the root where it stands. Run it inside a layer transition of
    // view()->layer() to animate the swap.
    void setRootViewController(const std::shared_ptr<ViewController> &controller);
    ViewController *rootViewController() const { return rootController_.get(); }
    // Every controller shown: the root and its presentation chain, bottom first.
    std::vector<ViewController *> presentationChain() const;
    // The controller on top: the last presented one, or the root.
    ViewController *topViewController() const;

    // Views of presented controllers go in above the root view, below the overlays.
    void insertPresentationView(View *view);
    // Alerts and banners: above everything; the window owns them while they are in it.
    void addOverlayView(View *view);
    // Whether controllers hear appearance hooks yet: from makeKeyAndVisible on.
    bool controllersShown() const { return controllersShown_; }

    // Shows the window and makes it the key window; the first call sends the shown controllers
    // viewWillAppear and viewDidAppear.
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }
    static Window *keyWindow();

    // The screen at the device scale. Only what changed since the last call is drawn again.
    const QImage &renderImage();
    // The wall-clock time the last renderImage() took, in milliseconds (the layout pass before
    // the drawing included; nearly 0 when nothing had changed), and how many calls drew a frame.
    double lastRenderMilliseconds() const { return lastRenderMilliseconds_; }
    int renderedFrames() const { return renderedFrames_; }

    // Runs the layout pass now (it also runs on the clock after setNeedsLayout, and before drawing).
    void layoutIfNeeded();
    void scheduleLayout();

    // One touch, in window coordinates: the mouse and the test driver come in here.
    void touchBegan(const QPointF &point);
    void touchMoved(const QPointF &point);
    void touchEnded(const QPointF &point);
    void touchCancelled();

    View *firstResponder() const { return firstResponder_; }
    void setFirstResponder(View *view);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The media keys become remote-control events (RemoteControlCenter); other keys go on as usual.
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class GestureRecognizer;
    friend class View;

    // One finger from touch-down to lift-off, and the recognisers that watch it.
    struct Sequence
    {
        // Declared here (defined where `Touch` is complete), so that the optional below can tell
        // it is default-constructible while the window's class is still being defined.
        Sequence();
        std::unique_ptr<Touch> touch;
        std::vector<QPointer<GestureRecognizer>> recognizers;
        bool viewCancelled = false;
    };

    bool mayRecognize(GestureRecognizer *recognizer) const;
    void recognized(GestureRecognizer *recognizer);
    void viewWillLeave(View *view);
    bool passesToWidget(const QPoint &position) const;
    template <typename Fn>
    void forRecognizers(const QPointF &point, Fn fn);
    void endSequence();

    Device::Class deviceClass_;
    QGraphicsScene *scene_ = nullptr;
    std::unique_ptr<View> view_;
    View *rootView_ = nullptr;
    std::shared_ptr<ViewController> rootController_;
    bool controllersShown_ = false;
    QPointer<View> firstResponder_;
    std::optional<Sequence> sequence_;
    Clock::Token layoutToken_ = 0;
    bool layoutPending_ = true;
    QImage frame_;
    QRegion dirty_;
    double lastRenderMilliseconds_ = 0;
    int renderedFrames_ = 0;
    double lastTapTime_ = -1;
    QPointF lastTapPoint_;
    int lastTapCount_ = 0;
};

} // namespace kit
