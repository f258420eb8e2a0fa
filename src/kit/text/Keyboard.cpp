/*
 * Decides when the on-screen keyboard is up, where it stands and which layout it shows, and posts
 * the notifications around both. Showing takes effect at once, while hiding waits for a zero-delay
 * callback, so a new input that asks for the keyboard in between cancels it and the keys stay. The
 * frame, the window and the input's traits are kept between calls, and the choice of keys is made
 * again from them whenever the input or the layouts change.
 */
#include "kit/text/Keyboard.h"

#include "kit/foundation/MainThread.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/text/KeyboardLayout.h"
#include "kit/text/KeyboardView.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

namespace kit {

namespace {
QVariantMap info(const QRectF &begin, const QRectF &end)
{
    return {{Keyboard::FrameBeginKey, begin}, {Keyboard::FrameEndKey, end}, {Keyboard::AnimationDurationKey, Keyboard::kAnimationDuration}};
}

// E-mail addresses, web addresses and passwords are typed in Latin letters whatever is installed.
bool asksForLatinLetters(const TextInputTraits &traits)
{
    using Type = TextInputTraits::KeyboardType;
    return traits.secureTextEntry || traits.keyboardType == Type::EmailAddress || traits.keyboardType == Type::URL
        || traits.keyboardType == Type::ASCIICapable;
}
} // namespace

Keyboard &Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

double Keyboard::height(const Window *window) { return window && window->isPad() ? 264 : 216; }

KeyboardView *Keyboard::view() const { return isVisible() ? view_.data() : nullptr; }

void Keyboard::show(Window *window, const TextInputTraits &traits)
{
    if (!window)
        return;
    if (!window_)
        visible_ = false; // the window it was shown on is gone, and the keyboard with it
    // A hide is still waiting to run.
    if (pending_) {
        // Focus moved from one input to another: the keyboard stays up.
        Clock::shared().cancel(pending_);
        pending_ = 0;
    }
    const QRectF screen = window->bounds();
    const double h = height(window);
    const QRectF end(0, screen.height() - h, screen.width(), h);
    // From hidden it starts one keyboard height lower: on a screen 568 high and a height of 216,
    // from y 568 to y 352.
    const QRectF begin = visible_ ? frame_ : end.translated(0, h);
    // Deleting the view clears the QPointer, so a fresh one is made for the new window below.
    if (window_ && window_ != window && view_)
        delete view_.data();
    window_ = window;
    frame_ = end;
    traits_ = traits;
    const bool wasVisible = visible_;
    visible_ = true;
    // Posted after the state is set, so an observer that asks for frame() gets the new one.
    NotificationCenter::defaultCenter().post(WillShowNotification, nullptr, info(begin, end));
    if (!view_)
        view_ = new KeyboardView(end);
    window->view()->addSubview(view_); // on top of everything, also of views added later by now
    view_->setFrame(end);
    arrangeKeys();
    Clock::shared().schedule(wasVisible ? 0 : kAnimationDuration, [begin, end] {
        NotificationCenter::defaultCenter().post(DidShowNotification, nullptr, info(begin, end));
    }, window);
}

void Keyboard::hide()
{
    if (!window_)
        visible_ = false;
    // A token the clock no longer holds would otherwise block later hides, as a pending one
    // returns early below.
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
    // Cleared before posting, so observers already find the keyboard hidden.
    visible_ = false;
    NotificationCenter::defaultCenter().post(WillHideNotification, nullptr, info(begin, end));
    if (view_) {
        view_->removeFromSuperview();
        delete view_.data();
    }
    Clock::shared().schedule(kAnimationDuration, [begin, end] {
        NotificationCenter::defaultCenter().post(DidHideNotification, nullptr, info(begin, end));
    }, window_.data());
}

void Keyboard::setInstalledLayouts(const QStringList &languages)
{
    KIT_CHECK_MAIN_THREAD();
    QStringList installed;
    // Keeps the given order and drops unknown and repeated languages: "xx", "ko", "ko" leaves
    // "ko".
    for (const QString &language : languages)
        if (KeyboardLayout::named(language) && !installed.contains(language))
            installed << language;
    if (installed.isEmpty())
        installed << KeyboardLayout::latin().language;
    if (installed == installed_)
        return;
    installed_ = installed;
    current_ = installed.first();
    arrangeKeys();
}

void Keyboard::switchToNextLayout()
{
    const qsizetype at = installed_.indexOf(current_);
    // Wraps round: with "en" and "ko" installed, (1 + 1) % 2 leads from "ko" back to "en". The
    // list has at least one entry, so the remainder is defined.
    current_ = installed_.at((at + 1) % installed_.size());
    arrangeKeys();
}

void Keyboard::computerKeyEvent(const QKeyEvent &event)
{
    if (KeyboardView *keys = view())
        keys->computerKeyEvent(event);
}

void Keyboard::arrangeKeys()
{
    if (!view_)
        return;
    using Type = TextInputTraits::KeyboardType;
    const Type type = traits_.keyboardType;
    if (type == Type::NumberPad || type == Type::PhonePad || type == Type::DecimalPad)
        view_->setLayout(KeyboardLayout::numberPad(type == Type::DecimalPad), traits_, false);
    else if (asksForLatinLetters(traits_))
        view_->setLayout(KeyboardLayout::latin(), traits_, false);
    else
        view_->setLayout(*KeyboardLayout::named(current_), traits_, installed_.size() > 1);
}

} // namespace kit
