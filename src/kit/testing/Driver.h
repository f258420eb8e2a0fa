#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace kit {
class View;
class Window;
} // namespace kit

namespace kit::testing {

// Plays a user on a window: taps, presses, drags and swipes go through the window's hit testing
// like the mouse does; time moves on kit's clock (virtual in tests).
class Driver
{
public:
    enum class Direction { Left, Right, Up, Down };

    explicit Driver(Window &window) : window_(window) {}

    // The centre of a view, in window coordinates.
    QPointF centerOf(const View *view) const;

    void tap(const QPointF &point, int taps = 1);
    void tap(const View *view, int taps = 1) { tap(centerOf(view), taps); }
    void longPress(const QPointF &point, double seconds = 1.0);
    void longPress(const View *view, double seconds = 1.0) { longPress(centerOf(view), seconds); }
    // Moves in even steps over `seconds` of clock time.
    void drag(const QPointF &from, const QPointF &to, double seconds = 0.3, int steps = 10);
    void drag(const View *view, const QSizeF &by, double seconds = 0.3) { drag(centerOf(view), centerOf(view) + QPointF(by.width(), by.height()), seconds); }
    // One finger, step by step, for sequences the gestures above do not make: a wobble, a pause
    // mid-drag, a touch the system takes away. Each step goes through the window's hit testing and
    // moves no time.
    void touchDown(const QPointF &point);
    void touchMove(const QPointF &point);
    void touchUp(const QPointF &point);
    void touchCancel();
    // A quick 120-point stroke from the view's centre.
    void swipe(const View *view, Direction direction);
    // Types into the first responder; false when there is none.
    bool typeText(const QString &text);
    // Runs everything due within `seconds` (virtual clock only; with the real clock, nothing).
    void advance(double seconds);

    bool screenshot(const QString &path);
    bool screenshot(const View *view, const QString &path);

private:
    Window &window_;
};

} // namespace kit::testing
