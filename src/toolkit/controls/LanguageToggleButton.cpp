/*
 * Shows the mother and target languages as two round flags that trade places on a touch. Creation
 * picks a layout, makes the flags and cuts the content to their joint outline; build then gives
 * the flags their languages, records their places and connects the touches. A touch down dims both
 * flags, and the touch up or cancel that follows brings their alphas back. The flags themselves
 * hold the toggled state, and the button asks them which language is in front.
 */
#include "toolkit/controls/LanguageToggleButton.h"

#include "toolkit/graphics/BezierPathIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/controls/LanguageToggleButtonDelegate.h"
#include "toolkit/controls/LanguageToggleFlagImageView.h"
#include "toolkit/controls/ToggleMaskPath.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "store/MultiLang.h"
#include "store/Util.h"

#include <QPointer>

namespace {

constexpr double kDimmedAlpha = 0.2;

} // namespace

// The empty frame is provisional: loadContent gives the button the size of its layout.
LanguageToggleButton::LanguageToggleButton() : kit::Button(QRectF()) {}

LanguageToggleButton *LanguageToggleButton::button()
{
    return buttonWithStyle(IOUtilitiesGlobals::isPad() ? 1 : 0);
}

LanguageToggleButton *LanguageToggleButton::buttonWithStyle(int style)
{
    auto *button = new LanguageToggleButton;
    button->loadContent(style);
    return button;
}

LanguageToggleButton::Layout LanguageToggleButton::layoutForStyle(int style)
{
    // Style 1 takes the device's own layout (the pad one on pads), style 0 always the phone one.
    const QString name = QStringLiteral("LanguageToggleButton");
    // A device name that differs from the plain one selects the pad layout.
    const bool padLayout = style == 1 && Util::getNibByDevice(name) != name;
    if (padLayout)
        return {QSizeF(63, 45), QRectF(1.5, 1.5, 42, 42), QRectF(34.5, 9, 27, 27)};
    // Both flags share a centre line, at 1 + 14 = 6 + 9 = 15, and overlap by 6 points, from 23 to
    // 29. The pad layout is the same one and a half times as large.
    return {QSizeF(42, 30), QRectF(1, 1, 28, 28), QRectF(23, 6, 18, 18)};
}

void LanguageToggleButton::loadContent(int style)
{
    const Layout layout = layoutForStyle(style);
    viewContent_ = new kit::View(QRectF(QPointF(), layout.contentSize));
    viewContent_->setBackgroundColor(Qt::transparent);
    // The content lets touches through to the button, which handles them.
    viewContent_->setUserInteractionEnabled(false);

    imageViewBackground_ = new LanguageToggleFlagImageView(layout.backgroundFrame);
    imageViewForeground_ = new LanguageToggleFlagImageView(layout.foregroundFrame);
    for (LanguageToggleFlagImageView *flag : {imageViewBackground_, imageViewForeground_}) {
        flag->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        viewContent_->addSubview(flag);
    }
    imageViews_ = {imageViewForeground_, imageViewBackground_};

    // The content is cut to the outline of the two round places.
    const auto hull = ToggleMaskPath::relativeHullOfCircles({layout.foregroundFrame, layout.backgroundFrame},
                                                            layout.contentSize);
    KVXUtilities::setShapeWithPath(viewContent_, IOUtilities::bezierPathWithRelativeCoordinates(hull, layout.contentSize),
                                   false);

    // Keeps the button's position and takes only the size from the content.
    QRectF frame = this->frame();
    frame.setSize(viewContent_->bounds().size());
    setFrame(frame);
    addSubview(viewContent_);
}

void LanguageToggleButton::build()
{
    imageViewForeground_->setLanguage(int(MultiLang::getMotherLanguage()));
    imageViewForeground_->setParentView(viewContent_);
    imageViewForeground_->setOriginAlpha(1);
    imageViewForeground_->build();

    imageViewBackground_->setLanguage(int(MultiLang::getTargetLanguage()));
    imageViewBackground_->setOriginAlpha(0.5);
    imageViewBackground_->setParentView(viewContent_);
    imageViewBackground_->build();

    // The targets are copies of the other flag's alpha, radius and frame, which build records.
    // Both flags must therefore be built before either line runs.
    imageViewForeground_->setTarget(imageViewBackground_);
    imageViewBackground_->setTarget(imageViewForeground_);

    // One registration however often build runs, as one target-action pair is kept once.
    if (touchHandling_)
        return;
    touchHandling_ = true;
    // The handlers live on the button itself and capture it, so the button is both target and
    // receiver.
    addTarget(this, [this](kit::Control *sender) { onButtonTouchDown(sender); }, TouchDown);
    addTarget(this, [this](kit::Control *sender) { onButtonTouchUp(sender); }, TouchUpInside | TouchUpOutside);
    addTarget(this, [this](kit::Control *sender) { onButtonTouchCancel(sender); }, TouchCancel);
}

void LanguageToggleButton::updateFlagImages()
{
    // The language has to be set first, since updateFlagImage looks the image up by it.
    imageViewForeground_->setLanguage(int(MultiLang::getMotherLanguage()));
    imageViewBackground_->setLanguage(int(MultiLang::getTargetLanguage()));
    imageViewForeground_->updateFlagImage();
    imageViewBackground_->updateFlagImage();
}

bool LanguageToggleButton::isMotherLanguageSelected() const
{
    // This flag carries the mother language wherever it stands, so its place alone gives the
    // answer: true before a swap, false after one, true again after two.
    return imageViewForeground_->isInForeground();
}

int LanguageToggleButton::getSelectedLanguageId() const
{
    return isMotherLanguageSelected() ? imageViewForeground_->language() : imageViewBackground_->language();
}

void LanguageToggleButton::onButtonTouchDown(kit::Control *)
{
    // Only the alpha changes here; the toggled state stays, so a cancel can still tell which alpha
    // to restore.
    for (LanguageToggleFlagImageView *flag : imageViews_)
        IOUtilities::transitionWithDuration(flag, LanguageToggleFlagImageView::kToggleDuration,
                                            [flag] { flag->setAlpha(kDimmedAlpha); });
}

void LanguageToggleButton::onButtonTouchUp(kit::Control *)
{
    // Both flags toggle before the delegate is told, so a delegate that asks the button for its
    // language gets the new one. A touch released outside the button swaps as well.
    imageViewForeground_->toggle();
    imageViewBackground_->toggle();
    if (delegate_)
        delegate_->didToggledToMotherLanguage(isMotherLanguageSelected());
}

void LanguageToggleButton::onButtonTouchCancel(kit::Control *)
{
    for (LanguageToggleFlagImageView *flag : imageViews_) {
        // The alpha belongs to the place, not to the flag. Before a swap the mother flag returns
        // to 1 and the target flag to 0.5; after a swap it is the other way round.
        const double alpha = flag->isToggled() ? flag->targetAlpha() : flag->originAlpha();
        IOUtilities::transitionWithDuration(flag, LanguageToggleFlagImageView::kToggleDuration,
                                            [flag, alpha] { flag->setAlpha(alpha); });
    }
}
