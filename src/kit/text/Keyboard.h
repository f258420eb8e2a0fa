#pragma once

#include "kit/foundation/Clock.h"
#include "kit/text/TextInputTraits.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

class QKeyEvent;

namespace kit {

class KeyboardView;
class Window;

// The on-screen keyboard as layouts see it: when a text input becomes first responder it slides
// up (the keys of the layout that fits the input, at the bottom of the window) and
// will-show / did-show are posted through the notification centre; when editing ends without
// another input taking over, will-hide / did-hide. The user info holds "FrameBegin" and
// "FrameEnd" (QRectF, window coordinates) and "AnimationDuration" (seconds).
//
// Like a phone whose owner added keyboards, it holds the installed layouts; the globe key moves
// from one to the next, and the keyboard opens on the one last chosen.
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

    // A text input with these traits on `window` became first responder.
    void show(Window *window, const TextInputTraits &traits = {});
    // The text input resigned; the keyboard goes unless another input takes over in the same turn.
    void hide();

    // A keyboard goes with the window it was shown on.
    bool isVisible() const { return visible_ && !window_.isNull(); }
    // The keyboard's frame in window coordinates while shown; null while hidden.
    QRectF frame() const { return isVisible() ? frame_ : QRectF(); }
    // Height of the keyboard on a window of that size.
    static double height(const Window *window);
    // The keys while shown; null while hidden.
    KeyboardView *view() const;

    // The installed layouts by language ("en", "ko", "ja", "ar"); languages without a layout are
    // left out, and English alone stays when none is left. A new list opens on its first layout;
    // the same list again keeps the one last chosen.
    void setInstalledLayouts(const QStringList &languages);
    QStringList installedLayouts() const { return installed_; }
    // The layout the keyboard opens on for ordinary text.
    QString currentLayout() const { return current_; }
    // The globe key: the next installed layout.
    void switchToNextLayout();

    // A key of the computer's keyboard went down or up in the text input: the key in its place
    // lights while it is down. The event goes on to the input as before.
    void computerKeyEvent(const QKeyEvent &event);

private:
    Keyboard() = default;
    void finishHide();
    // The keys for the input being edited: the current layout, unless its traits ask for Latin
    // letters or digits.
    void arrangeKeys();

    bool visible_ = false;
    QRectF frame_;
    QPointer<Window> window_;
    QPointer<KeyboardView> view_;
    Clock::Token pending_ = 0;
    TextInputTraits traits_;
    QStringList installed_{QStringLiteral("en")};
    QString current_ = QStringLiteral("en");
};

} // namespace kit
