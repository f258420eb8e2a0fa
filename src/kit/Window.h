#pragma once

#include "kit/Clock.h"
#include "kit/Device.h"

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

// The app's one window: the screen of the emulated device. Its scene is the render tree of the
// views' layers; on a display it shows the screen at point size, and renderImage() draws it at the
// device scale without one. Mouse presses become touches through the same hit testing the test
// driver uses. The root view stands in for the root view controller's view until controllers come.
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
    void setRootView(View *view);
    View *rootView() const { return rootView_; }

    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }
    static Window *keyWindow();

    // The screen at the device scale. Only what changed since the last call is drawn again.
    const QImage &renderImage();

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

private:
    friend class GestureRecognizer;
    friend class View;

    // One finger from touch-down to lift-off, and the recognisers that watch it.
    struct Sequence
    {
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
    QGraphicsScene *scene_;
    std::unique_ptr<View> view_;
    View *rootView_ = nullptr;
    QPointer<View> firstResponder_;
    std::optional<Sequence> sequence_;
    Clock::Token layoutToken_ = 0;
    bool layoutPending_ = true;
    QImage frame_;
    QRegion dirty_;
    double lastTapTime_ = -1;
    QPointF lastTapPoint_;
    int lastTapCount_ = 0;
};

} // namespace kit
