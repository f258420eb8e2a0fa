/*
 * Keeps a recogniser's state and runs its actions. The touch handlers call setState(), which asks
 * the delegate and the window before a gesture starts, tells the window once it has, and then runs
 * the actions if the state is one to report.
 */
#include "kit/gestures/GestureRecognizer.h"

#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/gestures/Touch.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <algorithm>

namespace kit {

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action)
        actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer()
{
    if (view_) {
        auto &list = view_->recognizers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void GestureRecognizer::addTarget(Action action) { actions_.push_back(std::move(action)); }

void GestureRecognizer::setState(State state)
{
    // Changed may repeat, because every further movement is reported; any other repeated state is
    // ignored.
    if (state == state_ && state != State::Changed)
        return;
    Window *window = view_ ? view_->window() : nullptr;
    const bool starting = state_ == State::Possible && (state == State::Began || state == State::Ended);
    // A refused start goes straight to Failed and runs no action. A discrete gesture is asked here
    // too, as it goes from Possible to Ended.
    if (starting && ((delegate_ && !delegate_->gestureRecognizerShouldBegin(*this))
                     || (window && !window->mayRecognize(this)))) {
        state_ = State::Failed;
        return;
    }
    state_ = state;
    if (starting && window)
        window->recognized(this);
    const bool reported = isContinuous() ? state != State::Possible && state != State::Failed : state == State::Ended;
    if (reported) {
        // An action may delete this recogniser or add another target, so the loop runs over a copy
        // and stops once the object is gone.
        QPointer<GestureRecognizer> alive(this);
        const auto actions = actions_;
        for (const Action &action : actions) {
            action(*this);
            if (!alive)
                return;
        }
    }
}

void GestureRecognizer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled && (state_ == State::Began || state_ == State::Changed))
        setState(State::Cancelled);
}

QPointF GestureRecognizer::locationInView(const View *view) const
{
    return view ? view->convertPointFrom(location_, nullptr) : location_;
}

void GestureRecognizer::resetState()
{
    // Assigned directly, since setState() would involve the rules for reporting.
    state_ = State::Possible;
    reset();
}

void GestureRecognizer::touchesBegan(Touch &) {}
void GestureRecognizer::touchesMoved(Touch &) {}
void GestureRecognizer::touchesEnded(Touch &) {}

void GestureRecognizer::touchesCancelled(Touch &)
{
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else if (state_ == State::Possible)
        setState(State::Failed);
}

} // namespace kit
