#pragma once

#include "kit/foundation/Clock.h"

#include <QPointer>
#include <QRectF>
#include <QString>

namespace kit {

class View;
class Window;

// The on-screen keyboard as layouts see it: when a text input becomes first responder it slides
// up (a plain panel at the bottom of the window) and will-show / did-show are posted through the
// notification centre; when editing ends without another input taking over, will-hide / did-hide.
// The user info holds "FrameBegin" and "FrameEnd" (QRectF, window coordinates) and
// "AnimationDuration" (seconds).
class Keyboard
{
public:
    static inline const QString WillShowNotification = QStringLiteral("KeyboardWillShowNotification");
    static inline const QString DidShowNotification = QStringLiteral("KeyboardDidShowNotification");
    static inline const QString WillHideNotification = QStringLiteral("KeyboardWillHideNotification");
    static inline const QString DidHideNotification = QStringLiteral("KeyboardDidHideNotification");
    static inline const QString FrameBeginKey = QStringLiteral("FrameBegin");
    static inline const QString FrameEndKey = QStringLiteral("FrameEnd");
    static inline const QString AnimationDurationKey = QStringLiteral("AnimationDuration");
    static constexpr double kAnimationDuration = 0.25;

    static Keyboard &shared();

    // A text input on `window` became first responder.
    void show(Window *window);
    // The text input resigned; the keyboard goes unless another input takes over in the same turn.
    void hide();

    // A keyboard goes with the window it was shown on.
    bool isVisible() const { return visible_ && !window_.isNull(); }
    // The keyboard's frame in window coordinates while shown; null while hidden.
    QRectF frame() const { return isVisible() ? frame_ : QRectF(); }
    // Height of the keyboard on a window of that size.
    static double height(const Window *window);

private:
    Keyboard() = default;
    void finishHide();

    bool visible_ = false;
    QRectF frame_;
    QPointer<Window> window_;
    QPointer<View> panel_;
    Clock::Token pending_ = 0;
};

} // namespace kit
