/*
 * Styles and updates buttons through two groups of free functions that keep no state of their own:
 * what they set lives in the button, its title label and its layer. The first group sets titles,
 * images and auto-shrink and wraps changes in a transition. The second builds on it with the
 * continue and shaped styles, fonts, localised titles and the enabled look. The two style
 * functions register the touch handlers defined after them, which change the button's alpha or
 * transform; setEnabled writes the same alpha, so the two have to agree about disabled buttons.
 */
#include "kit/controls/ActivityIndicatorView.h"
#include "kit/foundation/Device.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/graphics/LayerKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include <QPointer>

namespace IOUtilities {

void enableAutoshrink(kit::Button *button) { enableAutoshrink(button->titleLabel()); }

void enableAutoshrinkWithScaleFactor(kit::Button *button, double factor)
{
    enableAutoshrinkWithScaleFactor(button->titleLabel(), factor);
}

void setNormalText(kit::Button *button, const QString &text) { button->setTitle(text, kit::Control::Normal); }
void setSelectedText(kit::Button *button, const QString &text) { button->setTitle(text, kit::Control::Selected); }
void setDisabledText(kit::Button *button, const QString &text) { button->setTitle(text, kit::Control::Disabled); }
void setNormalImage(kit::Button *button, const kit::Image &image) { button->setImage(image, kit::Control::Normal); }
void setSelectedImage(kit::Button *button, const kit::Image &image) { button->setImage(image, kit::Control::Selected); }
void setDisabledImage(kit::Button *button, const kit::Image &image) { button->setImage(image, kit::Control::Disabled); }

QSizeF getCurrentSize(const kit::Button *button)
{
    const QString title = button->currentTitle();
    if (title.isEmpty())
        return {};
    return getSizeForFont(title, button->titleLabel()->font());
}

void transitionWithText(kit::Button *button, const QString &text)
{
    // The title has to change inside the block for the transition to cover it. The text is
    // captured by value, so the block does not depend on the caller's string.
    transitionWithAnimations(button, [button, text] { setNormalText(button, text); });
}

void transitionWithImage(kit::Button *button, const kit::Image &image)
{
    transitionWithAnimations(button, [button, image] { setNormalImage(button, image); });
}

void showActivityIndicatorInsteadOfTitle(kit::Button *button)
{
    auto *spinner = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    spinner->setFrame(QRectF(QPointF(), spinner->sizeThatFits(QSizeF())));
    // The spinner is a subview, so it is centred in the button's bounds, not its frame. It is
    // placed once, from the size the button has now.
    spinner->setCenter(button->bounds().center());
    button->addSubview(spinner);
    spinner->startAnimating();
    // Only the normal title is cleared; titles set for other states remain. The spinner is neither
    // stored nor returned, so bringing the button back means finding that subview and setting the
    // title again.
    button->setTitle(QString(), kit::Control::Normal);
}

} // namespace IOUtilities

namespace KVXUtilities {

QRectF continueButtonFrameInSize(const QSizeF &containerSize)
{
    // On a phone with a 320 x 568 container: x = 160 - 100 = 60 and y = 568 - 52 - 10 = 506, so
    // the frame ends 10 points above the bottom.
    const QSizeF size = IOUtilitiesGlobals::getObjectByDeviceForPad(QSizeF(400, 72), QSizeF(200, 52));
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    return {containerSize.width() / 2 - size.width() / 2, containerSize.height() - size.height() - margin, size.width(),
            size.height()};
}

void setContinueButtonStyle(kit::Button *button)
{
    kit::Layer *layer = button->layer();
    button->setClipsToBounds(true);
    // The shadow is drawn only when a caller turns clipping off again, as some screens do.
    QPainterPath shadowPath;
    shadowPath.addRoundedRect(button->bounds(), layer->cornerRadius(), layer->cornerRadius());
    layer->setShadowRadius(2);
    layer->setShadowOpacity(0.2);
    layer->setShadowOffset(QSizeF(0, 2));
    layer->setShadowColor(Qt::black);
    layer->setShadowPath(shadowPath);
    layer->setCornerRadius(10);
    setFontWithStyle(button, 6, IOUtilitiesGlobals::getValueByDeviceForPad(30, 22));
    const QSizeF size = button->bounds().size();
    button->setBackgroundImage(IOUtilities::getImageWithSize(getCyanColor(), size), kit::Control::Normal);
    // Disabling swaps the cyan fill for a clear one, so the title then stands on whatever lies
    // behind the button.
    button->setBackgroundImage(IOUtilities::getImageWithSize(Qt::transparent, size), kit::Control::Disabled);
    button->addTarget(button, [](kit::Control *control) { onContinueButtonTouchDown(static_cast<kit::Button *>(control)); },
                      kit::Control::TouchDown);
    // A release outside counts too; otherwise a finger that slides off the button would leave it
    // at the pressed alpha.
    button->addTarget(button, [](kit::Control *control) { onContinueButtonTouchUp(static_cast<kit::Button *>(control)); },
                      kit::Control::TouchUpInside | kit::Control::TouchUpOutside);
}

void setContinueButtonSize(kit::Button *button)
{
    const double width = IOUtilitiesGlobals::getValueByDeviceForPad(400, 200);
    const QRectF frame = button->frame();
    // Centres on the screen but sets x in the superview's coordinates, so the superview has to
    // start at the screen's left edge. On a 320 point wide phone x = 160 - 100 = 60. The
    // background images and shadow path from setContinueButtonStyle are not remade here.
    button->setFrame(QRectF(kit::Device::screenSize().width() / 2 - width / 2, frame.y(), width, frame.height()));
}

void onContinueButtonTouchDown(kit::Button *button) { button->setAlpha(0.1); }

void onContinueButtonTouchUp(kit::Button *button)
{
    // A button disabled during the press keeps the alpha it has, such as the kDisabledAlpha given
    // by setEnabled, instead of jumping back to full.
    if (button->isEnabled())
        button->setAlpha(1);
}

kit::ShapeLayer *setShapeButtonStyleWithPath(kit::Button *button, const QPainterPath &path, bool shadow)
{
    kit::ShapeLayer *shadowLayer = setShapeWithPath(button, path, shadow);
    // Without a shadow layer there is nothing to sink onto, so no handlers are added and the
    // image's highlight setting stays as it was.
    if (shadow && shadowLayer) {
        button->setAdjustsImageWhenHighlighted(false);
        button->addTarget(button, [](kit::Control *control) { onShapeButtonTouchDown(static_cast<kit::Button *>(control)); },
                          kit::Control::TouchDown);
        button->addTarget(button, [](kit::Control *control) { onShapeButtonTouchUp(static_cast<kit::Button *>(control)); },
                          kit::Control::TouchUpInside | kit::Control::TouchUpOutside);
    }
    return shadowLayer;
}

void onShapeButtonTouchDown(kit::Button *button)
{
    const double d = getSharpShadowDistance();
    // With d = 3 the button moves 3 points left and 3 down. The transform is set, not added to the
    // current one, so repeated presses do not drift.
    kit::View::animateWithDuration(0.15, [button, d] { button->setTransform(QTransform::fromTranslate(-d, d)); });
}

void onShapeButtonTouchUp(kit::Button *button)
{
    // Goes back to the identity, so a transform the button had before the press is not restored.
    kit::View::animateWithDuration(0.15, [button] { button->setTransform(QTransform()); });
}

void setFontWithStyle(kit::Button *button, int style, double size) { setFontWithStyle(button->titleLabel(), style, size); }
void setFontWithStyle(kit::Button *button, int style) { setFontWithStyle(button->titleLabel(), style); }
void setRegularFont(kit::Button *button) { setRegularFont(button->titleLabel()); }
void setLightFont(kit::Button *button) { setLightFont(button->titleLabel()); }

void setNormalLocalizedText(kit::Button *button, const QString &key)
{
    // The string is looked up once, at this call; after a change of language the title has to be
    // set again.
    IOUtilities::setNormalText(button, MultiLang::localizedStringForKey(key));
}

void transitionWithLocalizedText(kit::Button *button, const QString &key)
{
    IOUtilities::transitionWithText(button, MultiLang::localizedStringForKey(key));
}

void setEnabled(kit::Button *button, bool enabled, bool animated, bool translucent)
{
    // Set outside the animation, so the button reacts or stops reacting at once while its look may
    // still be fading.
    button->setEnabled(enabled);
    // The look may run through the animation code, so it holds a guarded pointer and does nothing
    // if the button has been deleted by then.
    QPointer<kit::Button> guard(button);
    auto look = [guard, enabled, translucent] {
        if (!guard)
            return;
        // A button drawn by its background images has no colour of its own; giving it an opaque
        // version of "none" would paint it black.
        QColor background = guard->backgroundColor();
        // The half-opaque colour of a disabled button still counts, as its alpha is above 0, so
        // enabling can bring it back to 1.
        const bool hasColour = background.isValid() && background.alpha() > 0;
        if (enabled) {
            guard->setAlpha(1);
            if (hasColour) {
                background.setAlphaF(1);
                guard->setBackgroundColor(background);
            }
        } else if (translucent) {
            guard->setAlpha(kDisabledAlpha);
        } else {
            // Undoes the low alpha that an earlier translucent disabling may have left.
            guard->setAlpha(1);
            if (hasColour) {
                // A fixed value, not a factor: disabling twice still gives 0.5, not 0.25.
                background.setAlphaF(0.5);
                guard->setBackgroundColor(background);
            }
        }
    };
    if (animated)
        IOUtilities::animateWithAnimations(look);
    else
        look();
}

} // namespace KVXUtilities
