/*
 * Sets up a button with an icon at the left and a title at a fixed distance from the edge. The
 * constructor sets the icon before calling setup, which needs the laid-out icon's width for both
 * insets.
 */
#include "server/screens/SocialConnectButton.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

SocialConnectButton::SocialConnectButton(const QRectF &frame, const kit::Image &icon) : kit::Button(frame)
{
    setImage(icon);
    setup();
}

double SocialConnectButton::titleSpacing() { return IOUtilitiesGlobals::getValueByDeviceForPad(40, 20); }

void SocialConnectButton::setup()
{
    // Laid out once now, the icon's view has the picture's size.
    layoutSubviews();
    const double w = imageView()->bounds().width();
    const double e = titleSpacing();
    setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    // The title naturally starts after the icon, at w, so subtracting w cancels the icon's width:
    // with e = 20 and w = 30 the inset is 8 and the title starts at 38.
    setTitleEdgeInsets(QMarginsF(e + 18 - w, 0, 18, 0));
    setImageEdgeInsets(QMarginsF(9, 9, bounds().width() - 18 - w, 9));
    titleLabel()->setNumberOfLines(2);
    IOUtilities::setRoundedWithRadius(this, 4);
    titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 16)));
}
