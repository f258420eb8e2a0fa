#pragma once

#include "kit/controls/Button.h"
#include "kit/layers/ShapeLayer.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonIOUtilities.h"

#include <QPainterPath>
#include <QSizeF>
#include <QString>

// The app's standard button (the continue button of the lesson flow, first-run, complete and
// level-up screens), shaped buttons that sink onto their sharp shadow when pressed, fonts by style
// number, localised titles and the animated enabled look. Main thread only.
namespace KVXUtilities {

// The continue button's frame in a container: 400 x 72 on a pad, 200 x 52 on phones, centred,
// its bottom 20 (pad) or 10 (phones) points above the container's bottom.
QRectF continueButtonFrameInSize(const QSizeF &containerSize);

// Sets the continue button's look and press feedback; the frame must be set first (its
// background images are made at the bounds' size).
void setContinueButtonStyle(kit::Button *button);
// A new button of the class asked for in the continue button's place, with the text and the style.
template <class B = kit::Button>
B *continueButtonWithText(const QString &text, const QSizeF &containerSize)
{
    B *button = IOUtilities::buttonWithFrame<B>(continueButtonFrameInSize(containerSize));
    IOUtilities::setNormalText(button, text);
    setContinueButtonStyle(button);
    return button;
}
// The same with the localised "Continue".
template <class B = kit::Button>
B *continueButtonInSize(const QSizeF &containerSize)
{
    return continueButtonWithText<B>(MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CONTINUE")), containerSize);
}
// 200 points wide on phones, 400 on a pad, centred on the screen; y and height stay.
void setContinueButtonSize(kit::Button *button);
// Press feedback: alpha 0.1 while pressed; back to 1 on release, only when enabled.
void onContinueButtonTouchDown(kit::Button *button);
void onContinueButtonTouchUp(kit::Button *button);

// Masks the button to the path; with `shadow`, also a sharp shadow beneath it, no dimming of the
// image when pressed, and the sinking press feedback. Returns the shadow layer, or nullptr.
kit::ShapeLayer *setShapeButtonStyleWithPath(kit::Button *button, const QPainterPath &path, bool shadow);
// Over 0.15 s the button moves by (-d, d), d the sharp-shadow distance, onto its shadow; and back.
void onShapeButtonTouchDown(kit::Button *button);
void onShapeButtonTouchUp(kit::Button *button);

// As for labels, on the title label; auto-shrink on.
void setFontWithStyle(kit::Button *button, int style, double size);
void setFontWithStyle(kit::Button *button, int style);
void setRegularFont(kit::Button *button);
void setLightFont(kit::Button *button);
void setNormalLocalizedText(kit::Button *button, const QString &key);
void transitionWithLocalizedText(kit::Button *button, const QString &key);

// The alpha of a disabled translucent button.
inline constexpr double kDisabledAlpha = 0.2;

// Sets the enabled flag at once, then (over 0.3 s when animated) the look: enabled, alpha 1 and an
// opaque background colour; disabled and translucent, kDisabledAlpha; disabled and not translucent,
// alpha 1 and the background colour at half alpha. A button without a background colour keeps none.
void setEnabled(kit::Button *button, bool enabled, bool animated, bool translucent = true);

} // namespace KVXUtilities
