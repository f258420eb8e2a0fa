/*
 * Shows a progress share as a slider whose percentage label travels with the thumb. The recorded
 * share is computed on the calling thread and handed to the main queue, which stores it and sets
 * the thumb and the labels. An animated move first fades the travelling label out, then tweens the
 * value, and on arrival writes the new percentage and fades the label in again. A drag skips the
 * tween and refreshes the labels directly.
 */
#include "progress/views/ProgressSlider.h"

#include "kit/animation/TimingFunction.h"
#include "kit/animation/ValueTween.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/text/Label.h"
#include "progress/LearningUnitCoefficient.h"
#include "progress/ProgressCoefficient.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QPointer>
#include <algorithm>

namespace {

QFont labelFont() { return KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(16, 11)); }

} // namespace

ProgressSlider::ProgressSlider(const QRectF &frame)
    : kit::Slider(frame)
{
    initViews();
}

ProgressSlider::~ProgressSlider() = default;

double ProgressSlider::percentLabelHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(56, 20); }

void ProgressSlider::initViews()
{
    const QFont font = labelFont();
    auto makeLabel = [&](const QString &text, const QColor &colour, kit::TextAlignment alignment) {
        auto *label = new kit::Label;
        label->setText(text);
        label->setFont(font);
        label->setTextColor(colour);
        // Text is aligned towards the label's own end of the track: left at the start, right at
        // the end, centred under the thumb.
        label->setTextAlignment(alignment);
        // The labels are as wide as the thumb: a wide percentage shrinks rather than being cut.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        addSubview(label);
        return label;
    };
    const QColor faint(255, 255, 255, 128);
    labelStartPercent_ = makeLabel(MultiLang::localizedDigits(QStringLiteral("0%")), faint, kit::TextAlignment::Left);
    // The travelling label has no text until load() or a value update writes one.
    labelCurrentPercent_ = makeLabel(QString(), Qt::white, kit::TextAlignment::Center);
    labelEndPercent_ = makeLabel(MultiLang::localizedDigits(QStringLiteral("100%")), faint, kit::TextAlignment::Right);
    percentLabels_ = {labelStartPercent_, labelCurrentPercent_, labelEndPercent_};
    // User drags arrive here. The methods that set the value in code refresh the labels
    // themselves.
    addTarget(this, [this](kit::Control *) { onSliderChanged(); }, kit::Control::ValueChanged);
}

void ProgressSlider::load()
{
    const double thumbWidth = thumbRect().width();
    // The labels hang below the slider's own bounds, so they show only while the slider does not
    // clip its subviews.
    const double top = frame().height();
    for (kit::Label *label : percentLabels_)
        label->setFrame(QRectF(label->frame().x(), top, thumbWidth, percentLabelHeight()));
    labelStartPercent_->setFrame(QRectF(0, top, thumbWidth, percentLabelHeight()));
    labelCurrentPercent_->setText(getSliderPercent());
    labelCurrentPercent_->setFrame(QRectF(getSliderLeftPosition(), top, thumbWidth, percentLabelHeight()));
    labelEndPercent_->setFrame(QRectF(bounds().width() - thumbWidth, top, thumbWidth, percentLabelHeight()));
}

float ProgressSlider::computeRecordedProgress()
{
    // Weights are added up before the one division at the end, so a large category counts for more
    // than a small one; averaging the parts' own shares would lose that.
    LearningUnitCoefficient sum;
    sum.addLearningUnitCoefficient(ProgressCoefficient::getProgressCoefficientForTutorialIntro());
    for (const SQLRow &row : MultiLang::localizedAllCategoryList())
        sum.addLearningUnitCoefficient(ProgressCoefficient::getProgressCoefficientForCategory(row.value(QStringLiteral("id")).toInt()));
    sum.addLearningUnitCoefficient(ProgressCoefficient::getProgressCoefficientForLessonsWithType(0));
    sum.addLearningUnitCoefficient(ProgressCoefficient::getProgressCoefficientForLessonsWithType(1));
    // A total weight of 0 (no content at all) reads as no progress rather than a division by 0.
    return sum.progress();
}

void ProgressSlider::updateInitialProgress()
{
    const float progress = computeRecordedProgress();
    QPointer<ProgressSlider> self(this);
    // The slider may be gone by the time the block runs, hence the guarded pointer and the check
    // inside it.
    kit::DispatchQueue::main().async([self, progress] {
        if (!self)
            return;
        // Recorded share, value and labels change together on the main queue. Until then
        // initialProgress_ keeps its old value, and an animation started earlier heads for that
        // one.
        self->initialProgress_ = progress;
        self->setValue(progress);
        self->updateCurrentPercentLabel();
    });
}

void ProgressSlider::animateFromZeroToInitialProgress()
{
    // The jump to 0 is not animated; the label is refreshed with it so that it starts from the
    // left end.
    setValue(0);
    updateCurrentPercentLabel();
    animateFromCurrentToInitialProgress();
}

void ProgressSlider::animateFromCurrentToInitialProgress()
{
    setProgressAnimated(initialProgress_);
}

void ProgressSlider::setProgressAnimated(float progress)
{
    // The label's text is not rewritten during the move, so a visible label is faded out first.
    // One that is already hidden, as after resetView(), lets the move start at once. With both
    // fades the whole sequence takes 0.15 + 0.6 + 0.15 = 0.9 s.
    if (labelCurrentPercent_->alpha() > 0) {
        QPointer<ProgressSlider> self(this);
        IOUtilities::fadeOutWithDuration(labelCurrentPercent_, kLabelFadeDuration, [self, progress](bool) {
            if (self)
                self->animateToProgress(progress);
        });
    } else {
        animateToProgress(progress);
    }
}

void ProgressSlider::animateToProgress(float progress)
{
    static const kit::TimingFunction curve = kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut);
    // A target outside the slider's range ends at the nearest limit.
    const double to = std::clamp<double>(progress, minimumValue(), maximumValue());
    // The tween starts from the value at this moment, so a move begun during another carries on
    // from where the thumb stands. Assigning to move_ also destroys the previous tween.
    move_ = std::make_unique<kit::ValueTween>(value(), to, kMoveDuration, 0, curve,
        [this](double v) {
            setValue(v);
            moveLabelWithThumb();
        },
        [this] {
            // The text and the end labels catch up only here, before the label becomes visible
            // again.
            updateCurrentPercentLabel();
            IOUtilities::fadeInIfNeededWithDuration(labelCurrentPercent_, kLabelFadeDuration);
        },
        this);
}

void ProgressSlider::moveLabelWithThumb()
{
    labelCurrentPercent_->setFrame(QRectF(QPointF(getSliderLeftPosition(), labelCurrentPercent_->frame().y()),
                                          labelCurrentPercent_->frame().size()));
}

void ProgressSlider::resetView()
{
    // The tween is dropped before the value is zeroed, so that it is not left to drive the thumb
    // away from 0.
    move_.reset();
    setValue(0);
    // Hidden until the next animated move fades it in on arrival.
    labelCurrentPercent_->setAlpha(0);
    updateCurrentPercentLabel();
}

void ProgressSlider::updateCurrentPercentLabel()
{
    // Both limits are fixed shares of a value in 0..1: at 0.1 only the end label shows beside the
    // travelling one, at 0.5 both end labels do, at 0.9 only the start label.
    const double v = value();
    // The end labels make way for the travelling one so that they never overlap.
    if (v <= 0.145)
        IOUtilities::fadeOutIfNeededWithDuration(labelStartPercent_, kLabelFadeDuration);
    else
        IOUtilities::fadeInIfNeededWithDuration(labelStartPercent_, kLabelFadeDuration);
    if (v >= 0.855)
        IOUtilities::fadeOutIfNeededWithDuration(labelEndPercent_, kLabelFadeDuration);
    else
        IOUtilities::fadeInIfNeededWithDuration(labelEndPercent_, kLabelFadeDuration);
    labelCurrentPercent_->setText(getSliderPercent());
    moveLabelWithThumb();
}

QString ProgressSlider::getSliderPercent() const
{
    // The value is taken as a share of 1 whatever the maximum is: 0.4237 gives "42.4%", and 1
    // gives "100.0%".
    return MultiLang::localizedDigits(QString::asprintf("%.1f%%", value() * 100));
}

double ProgressSlider::getSliderLeftPosition() const
{
    // Guards the division below; an empty range puts the label at the left end.
    if (maximumValue() == 0)
        return 0;
    // The label's left edge runs over the width less one thumb, so it stays inside the slider at
    // both ends. With a width of 256, a thumb of 30 and a value of 0.5 out of 1 it is 113. The
    // formula takes the minimum to be 0.
    return (bounds().width() - thumbRect().width()) * value() / maximumValue();
}

QRectF ProgressSlider::trackRectForBounds(const QRectF &bounds) const
{
    QRectF rect = kit::Slider::trackRectForBounds(bounds);
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(8, 5);
    // The centre is read before the top moves, and setHeight then fixes the bottom, so the track
    // stays centred. A track from 18 to 22 with a height of 5 becomes 17.5 to 22.5.
    rect.setTop(rect.center().y() - height / 2);
    rect.setHeight(height);
    return rect;
}

void ProgressSlider::onSliderChanged()
{
    updateCurrentPercentLabel();
}

void ProgressSlider::onSliderTouchDown()
{
    AudioMng::sharedInstance().playTapSoundEffect();
}
