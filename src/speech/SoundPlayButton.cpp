/*
 * Draws a button from a circle and an icon, and turns touches into requests to play at a given
 * speed. The touch overrides send control events to the button itself, and the handlers registered
 * in initView() dim it on touch-down, then on release tell the delegate the speed and flip it.
 * setType() computes its geometry from the bounds once, so later resizing does not move the circle
 * or the icon.
 */
#include "speech/SoundPlayButton.h"

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/gestures/Touch.h"
#include "speech/SoundPlayButtonDelegate.h"
#include "store/Util.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

namespace {

// What each kind looks like; kinds outside 0-3 get no icon at all.
struct Kind
{
    QString normalImage;
    QString slowImage;
    double iconSide = 0;
    double inset = 0;
    bool hasBackground = false;
};

Kind kindFor(int type)
{
    switch (type) {
    case 0:
        // Only kind 0 names a slow image, which is what makes setType() enable the icon swap in
        // toggleSoundPlaySpeed().
        return {QStringLiteral("sound_play"), QStringLiteral("sound_play_slow"),
                IOUtilitiesGlobals::getValueByDeviceForPad(44, 36), 5, true};
    case 1:
        return {QStringLiteral("sound_play_small"), QString(), IOUtilitiesGlobals::getValueByDeviceForPhone(30), 0,
                true};
    case 2:
        return {QStringLiteral("sound_play_very_small"), QString(), IOUtilitiesGlobals::getValueByDeviceForPad(26, 17),
                0, true};
    case 3:
        return {QStringLiteral("vocabulary_replay"), QString(), IOUtilitiesGlobals::getValueByDeviceForPad(80, 50), 0,
                false};
    default:
        return {QString(), QString(), 0, 0, true};
    }
}

kit::Image deviceImage(const QString &name)
{
    return name.isEmpty() ? kit::Image() : kit::Image::named(Util::getImageByDevice(name));
}

} // namespace

SoundPlayButton::SoundPlayButton(const QRectF &frame)
    : kit::Control(frame)
{
    initView();
}

void SoundPlayButton::initView()
{
    addTarget(this, [this](kit::Control *) { onTouchDown(); }, kit::Control::TouchDown);
    addTarget(this, [this](kit::Control *) { onTouchUp(); },
              kit::Control::TouchUpInside | kit::Control::TouchUpOutside);
}

void SoundPlayButton::setType(int type)
{
    type_ = type;
    const double h = bounds().height();
    const Kind kind = kindFor(type);

    // Kinds outside 0-3 pass this test too and get the circle, though their icon has no image and
    // no size.
    if (type != 3) {
        const double i = kind.inset;
        // The circle's side comes from the height alone: at height 60 with an inset of 5 it is 50
        // by 50, placed at 5, 5.
        auto *background = new kit::View(QRectF(i, i, h - 2 * i, h - 2 * i));
        background->setUserInteractionEnabled(false);
        addSubview(background);
        backgroundView_ = background;
        background->setBackgroundColor(KVXUtilities::getCyanColor());
        IOUtilities::setRounded(background);
        // A colour set before setType() replaces the cyan default.
        if (backgroundColor_.isValid())
            background->setBackgroundColor(backgroundColor_);
    }

    hasSlowPlayImage_ = !kind.slowImage.isEmpty();
    normalImageName_ = kind.normalImage;
    slowPlayImageName_ = kind.slowImage;

    const double s = kind.iconSide;
    // Centres the icon: one of side 44 in a 60 by 60 button starts at 8, 8.
    const QRectF iconFrame((bounds().width() - s) / 2, (bounds().height() - s) / 2, s, s);
    kit::ImageView *icon = IOUtilities::imageViewWithImage(deviceImage(normalImageName_), iconFrame);
    icon->setUserInteractionEnabled(false);
    addSubview(icon);
    iconImageView_ = icon;
}

void SoundPlayButton::toggleSoundPlaySpeed()
{
    // The speed flips even when there is no slow image, so the delegate still gets alternating
    // speeds; only the icon change below is skipped.
    currentSoundPlaySpeed_ = currentSoundPlaySpeed_ == 0 ? 1 : 0;
    if (!hasSlowPlayImage_ || !iconImageView_)
        return;
    const QString name = currentSoundPlaySpeed_ == 1 ? slowPlayImageName_ : normalImageName_;
    IOUtilities::transitionWithImage(iconImageView_, deviceImage(name));
}

void SoundPlayButton::resetSoundPlaySpeed()
{
    currentSoundPlaySpeed_ = 0;
}

// The button reports its own touch-down and touch-up wherever the finger is; the control's
// tracking (and its slop) plays no part.
void SoundPlayButton::touchesBegan(kit::Touch &)
{
    sendActionsForControlEvents(kit::Control::TouchDown);
}

void SoundPlayButton::touchesMoved(kit::Touch &)
{
}

void SoundPlayButton::touchesEnded(kit::Touch &)
{
    sendActionsForControlEvents(kit::Control::TouchUpInside);
}

void SoundPlayButton::touchesCancelled(kit::Touch &)
{
}

void SoundPlayButton::onTouchDown()
{
    setAlpha(0.5);
}

void SoundPlayButton::onTouchUp()
{
    wasTapped_ = true;
    setAlpha(1.0);
    // The delegate gets the speed from before the flip: from a fresh button, successive taps
    // report 0, 1, 0. A delegate that resets the speed inside this call therefore gets 1 on the
    // next tap.
    if (delegate_)
        delegate_->didTapSoundPlayButtonWithSpeed(currentSoundPlaySpeed_);
    toggleSoundPlaySpeed();
}
