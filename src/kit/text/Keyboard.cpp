#include "kit/text/Keyboard.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

namespace kit {

namespace {
QVariantMap info(const QRectF &begin, const QRectF &end)
{
    return {{Keyboard::FrameBeginKey, begin}, {Keyboard::FrameEndKey, end}, {Keyboard::AnimationDurationKey, Keyboard::kAnimationDuration}};
}

// The panel stands for the keys: plain, so a layout moved above it is easy to see.
class KeyboardPanel : public View
{
public:
    using View::View;
    void draw(QPainter &painter, const QRectF &rect) override
    {
        painter.fillRect(rect, QColor(0xd1, 0xd5, 0xdb));
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), QColor(0x9a, 0x9e, 0xa4));
    }
};
} // namespace

Keyboard &Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

double Keyboard::height(const Window *window) { return window && window->isPad() ? 264 : 216; }

void Keyboard::show(Window *window)
{
    if (!window)
        return;
    if (!window_)
        visible_ = false; // the window it was shown on is gone, and the keyboard with it
    if (pending_) {
        // Focus moved from one input to another: the keyboard stays up.
        Clock::shared().cancel(pending_);
        pending_ = 0;
    }
    const QRectF screen = window->bounds();
    const double h = height(window);
    const QRectF end(0, screen.height() - h, screen.width(), h);
    const QRectF begin = visible_ ? frame_ : end.translated(0, h);
    if (window_ && window_ != window && panel_)
        delete panel_.data();
    window_ = window;
    frame_ = end;
    const bool wasVisible = visible_;
    visible_ = true;
    NotificationCenter::defaultCenter().post(WillShowNotification, nullptr, info(begin, end));
    if (!panel_) {
        panel_ = new KeyboardPanel(end);
        panel_->setUserInteractionEnabled(false);
    }
    window->view()->addSubview(panel_); // on top of everything, also of views added later by now
    panel_->setFrame(end);
    Clock::shared().schedule(wasVisible ? 0 : kAnimationDuration, [begin, end] {
        NotificationCenter::defaultCenter().post(DidShowNotification, nullptr, info(begin, end));
    }, window);
}

void Keyboard::hide()
{
    if (!window_)
        visible_ = false;
    if (pending_ && !Clock::shared().isScheduled(pending_))
        pending_ = 0;
    if (!visible_ || pending_)
        return;
    pending_ = Clock::shared().schedule(0, [this] {
        pending_ = 0;
        finishHide();
    }, window_.data());
}

void Keyboard::finishHide()
{
    if (!visible_)
        return;
    const QRectF begin = frame_;
    const QRectF end = begin.translated(0, begin.height());
    visible_ = false;
    NotificationCenter::defaultCenter().post(WillHideNotification, nullptr, info(begin, end));
    if (panel_) {
        panel_->removeFromSuperview();
        delete panel_.data();
    }
    Clock::shared().schedule(kAnimationDuration, [begin, end] {
        NotificationCenter::defaultCenter().post(DidHideNotification, nullptr, info(begin, end));
    }, window_.data());
}

} // namespace kit
