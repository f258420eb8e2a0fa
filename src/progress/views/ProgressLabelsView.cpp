/*
 * Builds a row of one round flag and three progress rings, and passes each command on to all three
 * rings. The constructor places the views; the settings made afterwards reach the flag and the
 * rings only when build() runs, so a later change needs another build(). The reading, animation
 * and reset methods then loop over the one ring list and keep no state of their own.
 */
#include "progress/views/ProgressLabelsView.h"

#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

ProgressLabelsView *ProgressLabelsView::view(double width)
{
    // A zero or negative width falls back to the screen's width.
    const double w = width > 0 ? width : kit::Device::screenSize().width();
    return new ProgressLabelsView(QRectF(0, 0, w, getSize()));
}

double ProgressLabelsView::getSize()
{
    return IOUtilitiesGlobals::getValueByDeviceForPhone(82);
}

ProgressLabelsView::ProgressLabelsView(const QRectF &frame)
    : kit::View(frame)
{
    loadContent();
}

void ProgressLabelsView::loadContent()
{
    viewContent_ = new kit::View(QRectF(QPointF(), frame().size()));
    viewContent_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    addSubview(viewContent_);

    // Flag on the left, then the minutes, words and phrases rings spread over the rest.
    const double h = frame().height();
    const double w = frame().width();
    const double flagSide = h * 0.4;
    imageViewFlag_ = new kit::ImageView(QRectF(h * 0.2, (h - flagSide) / 2, flagSide, flagSide));
    viewContent_->addSubview(imageViewFlag_);
    // At a height of 82 the flag spans 16.4 to 49.2 and the rings' area starts at 65.6. On a width
    // of 320 each slot is 84.8 wide and centres a ring of 73.8 with 5.5 on either side. Below a
    // width of 287 the slots are narrower than the rings, which then overlap.
    const double left = h * 0.8;
    const double ring = h * 0.9;
    const double slot = (w - left) / 3;
    for (int i = 0; i < 3; ++i) {
        auto *label = new ProgressLabel(QRectF(left + slot * i + (slot - ring) / 2, (h - ring) / 2, ring, ring));
        viewContent_->addSubview(label);
        progressLabels_.append(label);
    }
    // The named pointers alias the list's entries from left to right, so a ring is reached both by
    // the loops and by name.
    progressLabelMinutes_ = progressLabels_[0];
    progressLabelWords_ = progressLabels_[1];
    progressLabelPhrases_ = progressLabels_[2];
}

void ProgressLabelsView::build()
{
    if (flagImageHidden_) {
        imageViewFlag_->setHidden(true);
    } else {
        imageViewFlag_->setHidden(false);
        // A language without info leaves the flag's previous image in place.
        const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language_);
        if (info)
            imageViewFlag_->setImage(kit::Image::named(info->countryFlagImageName));
        // Half the width as corner radius, together with clipping, turns the square picture into a
        // circle.
        imageViewFlag_->layer()->setCornerRadius(imageViewFlag_->frame().width() / 2);
        imageViewFlag_->setClipsToBounds(true);
        imageViewFlag_->layer()->setBorderWidth(1);
        imageViewFlag_->layer()->setBorderColor(Qt::white);
    }

    const double trackWidth = IOUtilitiesGlobals::getValueByDeviceForPad(18, 10);
    for (ProgressLabel *label : progressLabels_) {
        label->setTrackWidth(trackWidth);
        label->setProgressWidth(trackWidth - 2);
        label->setLanguage(language_);
        label->setProgressSlider(progressSlider_);
        label->setShouldShowDelta(shouldShowDelta_);
    }
    if (shouldShowDelta_) {
        progressLabelMinutes_->setDeltaValue(deltaTimeSpent_);
        progressLabelWords_->setDeltaValue(float(deltaWordsCount_));
        progressLabelWords_->setTotalValue(float(totalWordsCount_));
        progressLabelPhrases_->setDeltaValue(float(deltaPhrasesCount_));
        progressLabelPhrases_->setTotalValue(float(totalPhrasesCount_));
    }
    // A ring setting moved below these calls would come too late for the figure that setType
    // reads.
    progressLabelMinutes_->setType(0);
    progressLabelWords_->setType(1);
    progressLabelPhrases_->setType(2);
}

void ProgressLabelsView::startAnimation()
{
    // The figures are read again first, so that a row animated long after build() moves to the
    // present figures.
    updateInitialValues();
    animateFromZeroToInitialProgresses();
}

void ProgressLabelsView::updateInitialValues()
{
    // Needs build() first: until then a ring's type is -1, which stands for no figure.
    for (ProgressLabel *label : progressLabels_)
        label->updateInitialValue();
}

void ProgressLabelsView::animateFromZeroToInitialProgresses()
{
    for (ProgressLabel *label : progressLabels_)
        label->animateFromZeroToInitialProgress();
}

void ProgressLabelsView::animateFromCurrentToInitialProgresses()
{
    for (ProgressLabel *label : progressLabels_)
        label->animateFromCurrentToInitialProgress();
}

void ProgressLabelsView::setToInitialProgresses()
{
    for (ProgressLabel *label : progressLabels_)
        label->setToInitialProgress();
}

void ProgressLabelsView::resetProgresses()
{
    for (ProgressLabel *label : progressLabels_)
        label->resetProgress();
}

void ProgressLabelsView::updateProgresses()
{
    for (ProgressLabel *label : progressLabels_)
        label->updateProgress();
}
