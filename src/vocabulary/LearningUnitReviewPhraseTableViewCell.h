#pragma once

#include "vocabulary/PhoneticTableViewCell.h"

#include "speech/SoundPlayButtonDelegate.h"

#include "kit/scrolling/TableViewCell.h"

#include <QList>
#include <memory>

class LearningUnitReviewPhraseTableViewCellDelegate;
class PhraseItem;
class SoundPlayButton;

namespace kit {
class ImageView;
class Label;
} // namespace kit

// One word or phrase of the unit review: its picture when it has one (the texts take the
// picture's place otherwise), the target text or its phonetic form, the mother text and a small
// sound button. A tap on the button or on the row plays alternately at normal and slow speed.
// Laid out for the device it is made on. Main thread only.
class LearningUnitReviewPhraseTableViewCell : public kit::TableViewCell, public PhoneticTableViewCell, public SoundPlayButtonDelegate
{
    Q_OBJECT
public:
    // The row's reuse identifier and layout name on the current device.
    static QString nibName();
    // The side of the picture on the current device, in points.
    static QSizeF pictureSize();

    explicit LearningUnitReviewPhraseTableViewCell(const QString &reuseIdentifier = nibName());

    std::shared_ptr<PhraseItem> phraseItem() const { return phraseItem_; }
    void setPhraseItem(const std::shared_ptr<PhraseItem> &item);
    // Not owned.
    LearningUnitReviewPhraseTableViewCellDelegate *delegate() const { return delegate_; }
    void setDelegate(LearningUnitReviewPhraseTableViewCellDelegate *delegate) { delegate_ = delegate; }
    int index() const { return index_; }
    // Odd rows are shaded.
    void setIndex(int index);
    bool isPhoneticActive() const { return phoneticActive_; }
    void setPhoneticActive(bool active) override;

    void didTapSoundPlayButtonWithSpeed(int speed) override;
    // The speed to play at now; the button then switches to the other one, as after its own tap.
    int getCurrentSoundPlaySpeed();
    void popText();

    kit::ImageView *imageViewPicture() const { return imageViewPicture_; }
    kit::Label *labelTargetText() const { return labelTargetText_; }
    kit::Label *labelMotherText() const { return labelMotherText_; }
    SoundPlayButton *soundPlayButton() const { return soundPlayButton_; }
    const QList<kit::View *> &labels() const { return labels_; }
    double initialLabelsLeft() const { return initialLabelsLeft_; }
    double initialLabelsWidth() const { return initialLabelsWidth_; }
    double noPictureLabelsLeft() const { return noPictureLabelsLeft_; }
    double noPictureLabelsWidth() const { return noPictureLabelsWidth_; }

private:
    void loadLayout();
    void awakeFromNib();
    void updateViews();

    std::shared_ptr<PhraseItem> phraseItem_;
    LearningUnitReviewPhraseTableViewCellDelegate *delegate_ = nullptr;
    int index_ = 0;
    bool phoneticActive_ = false;
    kit::ImageView *imageViewPicture_ = nullptr;
    kit::Label *labelTargetText_ = nullptr;
    kit::Label *labelMotherText_ = nullptr;
    SoundPlayButton *soundPlayButton_ = nullptr;
    QList<kit::View *> labels_;
    double initialLabelsLeft_ = 0;
    double initialLabelsWidth_ = 0;
    double noPictureLabelsLeft_ = 0;
    double noPictureLabelsWidth_ = 0;
};
