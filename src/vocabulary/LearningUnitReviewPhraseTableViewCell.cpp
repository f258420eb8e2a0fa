/*
 * Builds a phrase row in code and refills it each time the row is reused. The constructor first
 * creates the views and then records two sets of label positions, with and without a picture,
 * between which setPhraseItem switches. setPhraseItem always shows the plain target text, so the
 * phonetic text appears only after a following setPhoneticActive or updateViews. Taps on the sound
 * button are passed on to the row's delegate.
 */
#include "vocabulary/LearningUnitReviewPhraseTableViewCell.h"

#include "vocabulary/LearningUnitReviewPhraseTableViewCellDelegate.h"

#include "speech/SoundPlayButton.h"
#include "store/MultiLang.h"
#include "store/PhraseItem.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

namespace {

using G = IOUtilitiesGlobals;

// Odd rows are shaded so that neighbouring rows stay apart without lines.
const QColor kShadedRow = QColor::fromRgbF(1, 1, 1, 0.04);

} // namespace

QString LearningUnitReviewPhraseTableViewCell::nibName()
{
    return Util::getNibByDevice(QStringLiteral("LearningUnitReviewPhraseTableViewCell"));
}

QSizeF LearningUnitReviewPhraseTableViewCell::pictureSize()
{
    // The row height less a gap above and below: 90 - 2 * 10 = 70 on a pad, 56 - 2 * 6 = 44
    // elsewhere. The heights 90 and 56 appear again in loadLayout and must be changed together.
    const double side = G::getValueByDeviceForPad(90, 56) - 2 * G::getValueByDeviceForPad(10, 6);
    return QSizeF(side, side);
}

LearningUnitReviewPhraseTableViewCell::LearningUnitReviewPhraseTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    // The order matters: awakeFromNib reads the frames of views that loadLayout creates.
    loadLayout();
    awakeFromNib();
}

// The row as drawn for the device: picture on the left, the two texts beside it, the sound button
// on the right.
void LearningUnitReviewPhraseTableViewCell::loadLayout()
{
    // On a phone 375 wide the picture spans x = 10 to 54 and the sound button starts at 335. The
    // labels start at 64 and are 335 - 10 - 64 = 261 wide.
    const double width = kit::Device::screenSize().width();
    const double height = G::getValueByDeviceForPad(90, 56);
    const double margin = G::getValueByDeviceForPad(20, 10);
    const double pictureSide = pictureSize().width();
    const double soundSide = G::getValueByDeviceForPad(60, 30);

    setFrame(QRectF(0, 0, width, height));
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    contentView()->setFrame(bounds());

    imageViewPicture_ = new kit::ImageView(QRectF(margin, (height - pictureSide) / 2, pictureSide, pictureSide));
    imageViewPicture_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // Aspect fill scales a picture until it covers the square, so the longer side would spill over
    // the texts without clipping.
    imageViewPicture_->setClipsToBounds(true);
    contentView()->addSubview(imageViewPicture_);

    soundPlayButton_ = new SoundPlayButton(QRectF(width - margin - soundSide, (height - soundSide) / 2, soundSide, soundSide));
    contentView()->addSubview(soundPlayButton_);

    const double labelsLeft = imageViewPicture_->frame().right() + margin;
    const double labelsWidth = soundPlayButton_->frame().left() - margin - labelsLeft;
    // The two labels take 76 percent of the height, and the remaining 24 percent is split evenly
    // above and below them.
    const double targetHeight = height * 0.42;
    const double motherHeight = height * 0.34;
    const double top = (height - targetHeight - motherHeight) / 2;
    labelTargetText_ = new kit::Label(QRectF(labelsLeft, top, labelsWidth, targetHeight));
    labelTargetText_->setFont(KVXUtilities::regularFontWithSize(G::getValueByDeviceForPad(26, 17)));
    labelMotherText_ = new kit::Label(QRectF(labelsLeft, top + targetHeight, labelsWidth, motherHeight));
    labelMotherText_->setFont(KVXUtilities::lightFontWithSize(G::getValueByDeviceForPad(20, 14)));
    labelMotherText_->setTextColor(Qt::white);
    labelTargetText_->setTextColor(Qt::white);
    for (kit::Label *label : {labelTargetText_, labelMotherText_}) {
        label->setUserInteractionEnabled(false);
        IOUtilities::enableAutoshrink(label);
        contentView()->addSubview(label);
        // setPhraseItem moves the labels through this list, so a label left out of it would not
        // shift when the picture is missing.
        labels_.append(label);
    }
}

void LearningUnitReviewPhraseTableViewCell::awakeFromNib()
{
    IOUtilities::setRoundedWithRadius(imageViewPicture_, 4);
    // Recorded once, before any phrase is set, because setPhraseItem later overwrites these frames
    // and the original values could not be read back.
    initialLabelsLeft_ = labelTargetText_->frame().x();
    initialLabelsWidth_ = labelTargetText_->frame().width();
    // Without a picture the texts start where the picture would be.
    noPictureLabelsLeft_ = imageViewPicture_->frame().x();
    // The right edge stays where it was and only the left one moves. In the example of a phone 375
    // wide, the labels then start at 10 and are 325 - 10 = 315 wide.
    noPictureLabelsWidth_ = labelTargetText_->frame().right() - noPictureLabelsLeft_;
    soundPlayButton_->setDelegate(this);
    soundPlayButton_->setType(1);
    labelTargetText_->setTextAlignment(MultiLang::isTargetRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    KVXUtilities::setRegularFont(labelTargetText_);
    KVXUtilities::setLightFont(labelMotherText_);
}

void LearningUnitReviewPhraseTableViewCell::setPhraseItem(const std::shared_ptr<PhraseItem> &item)
{
    // A null item is allowed: both texts become empty and the row is laid out as one without a
    // picture.
    phraseItem_ = item;
    labelTargetText_->setText(item ? item->targetText() : QString());
    labelMotherText_->setText(item ? item->motherText() : QString());
    const kit::Image picture = item ? item->picture() : kit::Image();
    const bool withPicture = !picture.isNull();
    imageViewPicture_->setImage(picture);
    imageViewPicture_->setHidden(!withPicture);
    for (kit::View *label : std::as_const(labels_)) {
        // Position and width are set in both cases, since a reused row may still have the layout
        // of the phrase it showed before.
        IOUtilities::set(label, withPicture ? initialLabelsLeft_ : noPictureLabelsLeft_, IOUtilities::FrameX);
        IOUtilities::set(label, withPicture ? initialLabelsWidth_ : noPictureLabelsWidth_, IOUtilities::FrameWidth);
    }
}

void LearningUnitReviewPhraseTableViewCell::setIndex(int index)
{
    index_ = index;
    // Even rows are set to transparent explicitly, so that a reused row loses the shade of its
    // former position.
    setBackgroundColor(index % 2 == 1 ? kShadedRow : QColor(Qt::transparent));
}

void LearningUnitReviewPhraseTableViewCell::setPhoneticActive(bool active)
{
    phoneticActive_ = active;
    updateViews();
}

void LearningUnitReviewPhraseTableViewCell::updateViews()
{
    // Without a phrase the label keeps its text, and only the alignments below are updated.
    if (phraseItem_)
        labelTargetText_->setText(phoneticActive_ ? phraseItem_->targetPhonetic() : phraseItem_->targetText());
    // A romanised text reads left to right whatever the target language's script.
    const bool targetRight = MultiLang::isTargetRTL() && !phoneticActive_;
    labelTargetText_->setTextAlignment(targetRight ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    // The mother text has no phonetic form here, so its side depends on its language alone.
    labelMotherText_->setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);
}

void LearningUnitReviewPhraseTableViewCell::didTapSoundPlayButtonWithSpeed(int speed)
{
    if (delegate_)
        delegate_->learningUnitReview(this, speed);
}

int LearningUnitReviewPhraseTableViewCell::getCurrentSoundPlaySpeed()
{
    // The speed is read before the button is toggled, so the caller gets the one that was showing.
    // Since each call changes the button, call this once per playback and keep the result.
    const int speed = soundPlayButton_->getCurrentSoundPlaySpeed();
    soundPlayButton_->toggleSoundPlaySpeed();
    return speed;
}

void LearningUnitReviewPhraseTableViewCell::popText()
{
    IOUtilities::pop(labelTargetText_);
}
