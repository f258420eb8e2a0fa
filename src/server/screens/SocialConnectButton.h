#pragma once

#include "kit/controls/Button.h"
#include "kit/images/Image.h"

// The button of the account screens' sign-in choices (Facebook, Google, e-mail): the provider's
// icon at the left, a title of up to two lines beside it, rounded corners. Main thread only.
class SocialConnectButton : public kit::Button
{
    Q_OBJECT
public:
    // Made like a button from a layout: the frame and the icon first, then the set-up.
    SocialConnectButton(const QRectF &frame, const kit::Image &icon);

    // The title's left inset past the icon: 20 points, 40 on a pad.
    static double titleSpacing();

private:
    // The insets follow the icon's width (w): title (0, e + 18 - w, 0, 18) and icon
    // (9, 9, 9, width - 18 - w), so every title starts at the same place whatever the icon.
    void setup();
};
