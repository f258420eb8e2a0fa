/*
 * Turns user gestures into touch calls on the window, with clock steps between them so that timed
 * work runs while the finger is down or between taps. The view overloads reduce to window points
 * through centerOf(), and a swipe is a short drag. Typing skips touches and goes straight to the
 * first responder.
 */
#include "kit/testing/Driver.h"

#include "kit/foundation/Clock.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

namespace kit::testing {

QPointF Driver::centerOf(const View *view) const
{
    return view->convertPoint(view->bounds().center(), nullptr);
}

void Driver::advance(double seconds)
{
    // On the real clock a gesture plays through without waiting.
    if (Clock::shared().isVirtual())
        Clock::shared().advance(seconds);
}

void Driver::tap(const QPointF &point, int taps)
{
    for (int i = 0; i < taps; ++i) {
        window_.touchBegan(point);
        // Each tap takes 0.1 s, so a double tap's second touch begins 0.1 s after its first.
        advance(0.05);
        window_.touchEnded(point);
        advance(0.05);
    }
}

void Driver::longPress(const QPointF &point, double seconds)
{
    window_.touchBegan(point);
    advance(seconds);
    window_.touchEnded(point);
}

void Driver::drag(const QPointF &from, const QPointF &to, double seconds, int steps)
{
    // Zero or negative steps would break the division below.
    steps = std::max(1, steps);
    window_.touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        // Worked out from the start point, so rounding does not add up.
        window_.touchMoved(from + (to - from) * (double(i) / steps));
    }
    window_.touchEnded(to);
}

void Driver::touchDown(const QPointF &point) { window_.touchBegan(point); }

void Driver::touchMove(const QPointF &point) { window_.touchMoved(point); }

void Driver::touchUp(const QPointF &point) { window_.touchEnded(point); }

void Driver::touchCancel() { window_.touchCancelled(); }

void Driver::swipe(const View *view, Direction direction)
{
    const QPointF start = centerOf(view);
    QPointF by;
    switch (direction) {
    case Direction::Left: by = {-120, 0}; break;
    case Direction::Right: by = {120, 0}; break;
    case Direction::Up: by = {0, -120}; break;
    case Direction::Down: by = {0, 120}; break;
    }
    // Five moves of 24 points, 0.02 s apart.
    drag(start, start + by, 0.1, 5);
}

bool Driver::typeText(const QString &text)
{
    View *responder = window_.firstResponder();
    if (!responder)
        return false;
    responder->insertText(text);
    return true;
}

bool Driver::screenshot(const QString &path) { return window_.renderImage().save(path, "PNG"); }

bool Driver::screenshot(const View *view, const QString &path)
{
    return view->renderImage(Window::scale()).save(path, "PNG");
}

} // namespace kit::testing
