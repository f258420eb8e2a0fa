/*
 * A button that opens a dropdown list below itself, turns an arrow to match, and shows the chosen
 * item's title and picture. Presses go to openLookup or closeLookup according to isOpened_, which
 * openAnimation and closeAnimation set together with the arrow's turn. That flag is separate from
 * the list's own shown state, so when the list closes by other means, such as a tap beside it,
 * closeAnimation has to be called to bring the button back in step.
 */
#include "toolkit/controls/AKLookups.h"

#include "toolkit/controls/AKDropdownViewController.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/images/Image.h"
#include "kit/text/Label.h"

#include <QtMath>

namespace {

constexpr double kArrowWidth = 15;
constexpr double kArrowInset = 25;
constexpr double kArrowGapAfterTitle = 10;
constexpr double kPictureInset = 10;

} // namespace

AKLookups::AKLookups(std::shared_ptr<AKDropdownViewController> list, const QRectF &frame)
    : kit::Button(frame), lookupVC_(std::move(list))
{
    addTarget(this, [this](kit::Control *) { pressed(); }, kit::Control::TouchUpInside);

    const double height = frame.height();
    auto *arrow = new kit::ImageView(kit::Image::named(kArrowImageName));
    arrow->setContentMode(kit::View::ContentMode::Center);
    arrow->setAutoresizingMask(kit::View::FlexibleHeight);
    arrow->setUserInteractionEnabled(false);
    addSubview(arrow);
    arrowIndicator_ = arrow;

    // Taken from the constructor's frame and not worked out again in layoutSubviews. A height of
    // 50 gives a 30-point picture, made a circle by a corner radius of 15; heights of 20 or less
    // give an empty one.
    const double side = std::max(0.0, height - 2 * kPictureInset);
    auto *picture = new kit::ImageView(QRectF(kPictureInset, kPictureInset, side, side));
    picture->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    picture->layer()->setCornerRadius(side / 2);
    picture->setClipsToBounds(true);
    picture->setUserInteractionEnabled(false);
    addSubview(picture);
    imageViewLookup_ = picture;

    // Equal insets keep the title centred and clear of the picture: at height 50 the picture ends
    // at 40 and the title's area starts at 50.
    setTitleEdgeInsets(QMarginsF(height, 0, height, 0));
    setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
}

AKLookups::~AKLookups() = default;

void AKLookups::setArrowPosition(int position)
{
    arrowPosition_ = position;
    setNeedsLayout();
}

void AKLookups::pressed()
{
    if (isOpened_)
        closeLookup();
    else
        openLookup();
}

void AKLookups::openLookup()
{
    // Without a list the press still turns the arrow and flips the state.
    if (lookupVC_)
        lookupVC_->showDropdownViewBelowView(this);
    openAnimation();
}

void AKLookups::closeLookup()
{
    if (lookupVC_)
        lookupVC_->dismiss();
    closeAnimation();
}

void AKLookups::selectItem(const AKLookupsItem &item)
{
    // An empty item is allowed and clears both title and picture. Selecting does not close the
    // list.
    selectedItem_ = item;
    setTitle(item ? item->lookupTitle() : QString(), Normal);
    imageViewLookup_->setImage(item ? item->lookupImage() : kit::Image());
}

void AKLookups::hideArrow()
{
    arrowIndicator_->setHidden(true);
}

void AKLookups::layoutSubviews()
{
    // Runs first because the beside-title position reads the title label's frame.
    kit::Button::layoutSubviews();
    const QRectF b = bounds();
    const double arrowHeight = IOUtilitiesGlobals::getValueByDeviceForPad(9, 17);
    double x = 0;
    switch (arrowPosition_) {
    case ArrowLeft:
        x = kArrowInset;
        break;
    case ArrowRight:
        // In a button 200 wide the arrow starts at 160 and ends 25 points from the right edge.
        x = b.width() - kArrowInset - kArrowWidth;
        break;
    case ArrowBesideTitle:
        x = titleLabel()->frame().right() + kArrowGapAfterTitle;
        break;
    default:
        qInfo("unsupported arrow position used");
        break;
    }
    const QMarginsF insets = titleEdgeInsets();
    // Centred, then moved by half the difference of the insets so that it follows the title: a top
    // inset 4 larger than the bottom one lowers the arrow by 2.
    const double y = (b.height() - arrowHeight) / 2 + (insets.top() - insets.bottom()) / 2;
    // The turn lives in the arrow's animations only: its model transform stays upright.
    arrowIndicator_->setFrame(QRectF(x, y, kArrowWidth, arrowHeight));
}

void AKLookups::openAnimation()
{
    rotateArrow(0, M_PI, kOpenRotationAnimationKey);
    isOpened_ = true;
}

void AKLookups::closeAnimation()
{
    // Set, not flipped: a close heard twice (a cancel, then the delegate's own close) still reads closed.
    rotateArrow(M_PI, 0, kCloseRotationAnimationKey);
    isOpened_ = false;
}

void AKLookups::rotateArrow(double from, double to, const QString &key)
{
    auto rotation = kit::BasicAnimation::make(QStringLiteral("transform.rotation.z"));
    rotation->setFromValue(from);
    rotation->setToValue(to);
    rotation->setDuration(kArrowDuration);
    rotation->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    // Together with the forwards fill this holds the arrow at its end angle; without them it would
    // snap back upright after the turn.
    rotation->setRemovedOnCompletion(false);
    rotation->setFillMode(kit::FillMode::Forwards);
    // The newest turn is added last and so wins over the one it follows, which may still hold its end.
    arrowIndicator_->layer()->removeAnimationForKey(key);
    arrowIndicator_->layer()->addAnimation(rotation, key);
}
