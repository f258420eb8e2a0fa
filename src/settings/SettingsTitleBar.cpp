/*
 * Builds the bar with its button, title and separator, adds them to the given screen and returns
 * plain pointers for the caller to keep.
 */
#include "settings/SettingsTitleBar.h"

#include "store/Util.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

// The title leaves the button's width free on both sides, so it is centred on the screen and not
// on the rest beside the button: with a width of 375 and a height of 44 it runs from 44 to 331.
SettingsTitleBar SettingsTitleBar::make(kit::View *screen, double height, const QString &image, const QFont &titleFont,
                                        const QObject *owner, std::function<void()> tapped)
{
    const double width = screen->bounds().width();
    SettingsTitleBar made;
    made.bar = new kit::View(QRectF(0, 0, width, height));
    made.bar->setBackgroundColor(barColor());
    screen->addSubview(made.bar);

    made.button = new kit::Button(QRectF(0, 0, height, height));
    // The back chevron points to the leading edge.
    made.button->setImage(kit::Image::named(Util::getImageByDevice(image)).imageFlippedForRightToLeftLayoutDirection());
    made.button->addTarget(owner, [tapped = std::move(tapped)](kit::Control *) { tapped(); }, kit::Control::TouchUpInside);
    made.bar->addSubview(made.button);

    made.title = new kit::Label(QRectF(height, 0, width - 2 * height, height));
    made.title->setFont(titleFont);
    made.title->setTextColor(Qt::white);
    made.title->setTextAlignment(kit::TextAlignment::Center);
    made.title->setAdjustsFontSizeToFitWidth(true);
    made.bar->addSubview(made.title);

    // Added last and placed inside the bar, on its bottom row of 1 point.
    made.separator = new kit::View(QRectF(0, height - 1, width, 1));
    made.separator->setBackgroundColor(separatorColor());
    made.bar->addSubview(made.separator);
    return made;
}
