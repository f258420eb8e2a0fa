#pragma once

#include "kit/views/View.h"

#include <QPointF>
#include <QPointer>

namespace kit {

class Window;

// One finger on the screen (the mouse is one finger): where it is, where it was, and its phase.
class Touch
{
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    Touch(Window *window, View *view, const QPointF &location, double timestamp, int tapCount);

    Phase phase() const { return phase_; }
    // The view the touch began on; it receives every phase of the touch.
    View *view() const { return view_; }
    Window *window() const { return window_; }
    // Seconds on kit's clock when the touch last changed.
    double timestamp() const { return timestamp_; }
    // 2 for the second of two quick taps on the same spot, and so on.
    int tapCount() const { return tapCount_; }
    // In the coordinates of `view` (nullptr: the window).
    QPointF locationInView(const View *view) const;
    QPointF previousLocationInView(const View *view) const;

    // The window moves the touch along as the finger moves.
    void update(Phase phase, const QPointF &location, double timestamp);
    // Only the phase: a view whose touch a recogniser took sees it cancelled where it is.
    void setPhase(Phase phase) { phase_ = phase; }

private:
    Window *window_;
    QPointer<View> view_;
    QPointF location_;
    QPointF previous_;
    double timestamp_;
    int tapCount_;
    Phase phase_ = Phase::Began;
};

} // namespace kit
