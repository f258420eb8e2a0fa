/*
 * Moves one flag between two remembered places. build records the current frame, alpha and radius
 * as its own place, setTarget copies the other flag's, and toggle switches between them. Both
 * flags need build before setTarget, and setTarget before toggle.
 */
#include "toolkit/controls/LanguageToggleFlagImageView.h"

#include "toolkit/views/ViewIOUtilities.h"

#include "store/Util.h"

#include "kit/images/Image.h"

LanguageToggleFlagImageView::LanguageToggleFlagImageView(const QRectF &frame) : kit::ImageView(frame) {}

void LanguageToggleFlagImageView::build()
{
    isToggled_ = false;
    IOUtilities::setBorderWithWidth(this, 1, Qt::white);
    setClipsToBounds(true);
    updateFlagImage();
    setAlpha(originAlpha_);
    // Half the width gives a circle: 14 for a flag 28 wide.
    originCornerRadius_ = frame().width() / 2;
    layer()->setCornerRadius(originCornerRadius_);
    originFrame_ = frame();
}

void LanguageToggleFlagImageView::updateFlagImage()
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language_);
    setImage(info ? kit::Image::named(info->countryFlagImageName) : kit::Image());
}

void LanguageToggleFlagImageView::setTarget(LanguageToggleFlagImageView *other)
{
    if (!other)
        return;
    targetAlpha_ = other->originAlpha_;
    targetCornerRadius_ = other->originCornerRadius_;
    targetFrame_ = other->originFrame_;
}

void LanguageToggleFlagImageView::toggle()
{
    isToggled_ = !isToggled_;
    const double alpha = isToggled_ ? targetAlpha_ : originAlpha_;
    const QRectF place = isToggled_ ? targetFrame_ : originFrame_;
    const double radius = isToggled_ ? targetCornerRadius_ : originCornerRadius_;
    IOUtilities::transitionWithDuration(this, kToggleDuration, [&] {
        setAlpha(alpha);
        setFrame(place);
        layer()->setCornerRadius(radius);
    });
    // Only the flag arriving in the larger place is raised, so the order in which the two flags
    // toggle does not matter.
    if (isInForeground() && parentView_)
        parentView_->bringSubviewToFront(this);
}

bool LanguageToggleFlagImageView::isInForeground() const
{
    // With widths 28 and 18, the wider flag is in front until toggled, the narrower one only while
    // toggled.
    const bool originIsLarger = originFrame_.width() > targetFrame_.width();
    return isToggled_ ? !originIsLarger : originIsLarger;
}
