/*
 * Keeps a finger's position in window coordinates and converts it to a view's on request.
 */
#include "kit/gestures/Touch.h"

#include "kit/views/View.h"

namespace kit {

Touch::Touch(Window *window, View *view, const QPointF &location, double timestamp, int tapCount)
    : window_(window), view_(view), location_(location), previous_(location), timestamp_(timestamp), tapCount_(tapCount)
{
}

QPointF Touch::locationInView(const View *view) const
{
    return view ? view->convertPointFrom(location_, nullptr) : location_;
}

QPointF Touch::previousLocationInView(const View *view) const
{
    return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

void Touch::update(Phase phase, const QPointF &location, double timestamp)
{
    phase_ = phase;
    // Must be saved before location_ is overwritten. Until the first update both positions are the
    // one the touch began at.
    previous_ = location_;
    location_ = location;
    timestamp_ = timestamp;
}

} // namespace kit
