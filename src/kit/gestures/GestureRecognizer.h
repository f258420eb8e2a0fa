#pragma once

#include <QObject>
#include <QPointF>
#include <functional>
#include <vector>

namespace kit {

class GestureRecognizerDelegate;
class Touch;
class View;

// Turns the touches on a view (and its subviews) into a gesture. Subclasses read the touches and
// move the state: discrete gestures go from possible to ended (recognised) or failed; continuous
// ones through began, changed and ended or cancelled. The actions run on each reported state.
class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer &)>;

    explicit GestureRecognizer(Action action = {});
    ~GestureRecognizer() override;

    void addTarget(Action action);
    State state() const { return state_; }
    // Subclasses report progress here; the window settles conflicts with other recognisers.
    void setState(State state);
    View *view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // When recognised, the view's own touches are cancelled (true by default).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Not owned.
    GestureRecognizerDelegate *delegate() const { return delegate_; }
    void setDelegate(GestureRecognizerDelegate *delegate) { delegate_ = delegate; }
    // Where the touch is now, in `view`'s coordinates (nullptr: the window).
    QPointF locationInView(const View *view) const;

    virtual void touchesBegan(Touch &touch);
    virtual void touchesMoved(Touch &touch);
    virtual void touchesEnded(Touch &touch);
    virtual void touchesCancelled(Touch &touch);

protected:
    // Continuous gestures report began, changed, ended and cancelled; discrete ones only ended.
    virtual bool isContinuous() const { return false; }
    // Back to possible after a gesture: clear what the subclass tracked.
    virtual void reset() {}

private:
    friend class View;
    friend class Window;
    bool isFinished() const { return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed; }
    void resetState();

    std::vector<Action> actions_;
    State state_ = State::Possible;
    View *view_ = nullptr;
    GestureRecognizerDelegate *delegate_ = nullptr;
    QPointF location_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

} // namespace kit
