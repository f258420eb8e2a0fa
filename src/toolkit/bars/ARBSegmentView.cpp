/*
 * Builds three numbered buttons over a growing fill and moves a ring between them as steps are
 * completed or tapped. initWithFrame has to run first, because the step methods return early while
 * the button lists are empty. completeStepAtIndex grows the fill, and the end of that animation
 * calls completeButtonAtIndex, which colours and enables the button and has
 * updateSelectedStepIndex move the ring. Taps enter through onButtonTap, where the delegate can
 * refuse a move forward. reset raises a generation number by which an older growth finds out that
 * it no longer counts.
 */
#include "toolkit/bars/ARBSegmentView.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "toolkit/bars/ARBSegmentButton.h"
#include "toolkit/bars/ARBSegmentButtonDelegate.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <QLineF>
#include <algorithm>

namespace {

constexpr double kSelectDuration = 0.2;
constexpr double kGrowDuration = 1.0;

QRectF squareAround(const QPointF &center, double side)
{
    return QRectF(center.x() - side / 2, center.y() - side / 2, side, side);
}

} // namespace

ARBSegmentView::ARBSegmentView(const QRectF &frame)
    : View(frame)
{
}

ARBSegmentView::~ARBSegmentView() = default;

void ARBSegmentView::initWithFrame(const QRectF &frame, int segmentCount, double completeLineHeight)
{
    setFrame(frame);
    numberOfSegments_ = segmentCount;
    stepButtons_.clear();
    stepButtonsBehind_.clear();

    // These defaults are written on every call, so a colour the owner sets beforehand is
    // overwritten.
    colorPipeComplete_ = IOUtilities::easyColorWithRed(48, 190, 88);
    colorButtonEmpty_ = Qt::transparent;
    colorButtonComplete_ = colorPipeComplete_;
    colorButtonBorderSelected_ = Qt::white;
    colorButtonBorderUnselected_ = colorButtonEmpty_;
    pipeCompleteHeight_ = completeLineHeight;

    const QSizeF size = bounds().size();
    viewSegment_ = new kit::View(QRectF(QPointF(), size));
    addSubview(viewSegment_);
    // Has to be known before the fill, rings and discs are made, since their places and sizes
    // derive from it.
    stepButtonSize_ = viewSegment_->frame().height();

    // Chosen by the pad test itself, not by the general device-name rule.
    auto *pipe = new kit::ImageView(viewSegment_->frame());
    pipe->setImage(kit::Image::named(IOUtilitiesGlobals::isPad() ? QStringLiteral("progress-bar_ipad")
                                                                  : QStringLiteral("progress-bar")));
    viewSegment_->addSubview(pipe);

    // The segment view sits at this view's origin, so one centre serves both the fill inside it
    // and the buttons added to this view.
    const QPointF middle = viewSegment_->center();
    // Starts with no width at the first disc's centre, so growing by the distance between two
    // centres ends exactly at the next centre.
    viewPipeFill_ = new kit::View(QRectF(stepButtonSize_ / 2, middle.y() - pipeCompleteHeight_ / 2, 0, pipeCompleteHeight_));
    viewPipeFill_->setBackgroundColor(colorPipeComplete_);
    viewSegment_->addSubview(viewPipeFill_);

    const double half = stepButtonSize_ / 2;
    // In a bar 200 wide and 20 high the centres lie at x = 10, 100 and 190, so each growth to the
    // next step adds 90.
    const QPointF centers[kStepCount] = {{half, middle.y()}, {size.width() / 2, middle.y()}, {size.width() - half, middle.y()}};
    for (int i = 0; i < kStepCount; ++i) {
        // The ring is added before its disc so that it lies behind it.
        kit::Button *ring = makeButtonBehindWithCenter(centers[i]);
        addSubview(ring);
        stepButtonsBehind_.push_back(ring);
        ARBSegmentButton *button = makeButtonWithCenter(centers[i], QString::number(i + 1));
        button->makeTouchArea(30);
        stepButtons_.push_back(button);
        addSubview(button);
    }
    completeButtonAtIndex(currentStepIndex_);
}

kit::Button *ARBSegmentView::makeButtonBehindWithCenter(const QPointF &center)
{
    auto *ring = new kit::Button(squareAround(center, stepButtonSize_));
    ring->layer()->setCornerRadius(stepButtonSize_ / 2);
    ring->setClipsToBounds(true);
    ring->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 1));
    ring->setAlpha(0);
    // Disabled, as taps are handled by the disc in front.
    ring->setEnabled(false);
    return ring;
}

ARBSegmentButton *ARBSegmentView::makeButtonWithCenter(const QPointF &center, const QString &text)
{
    // The disc is smaller than the ring behind it; a difference of 4 leaves a band of 2 showing
    // all round.
    const double side = stepButtonSize_ - IOUtilitiesGlobals::getValueByDeviceForPad(4, 2);
    auto *button = new ARBSegmentButton(squareAround(center, side));
    button->layer()->setCornerRadius(side / 2);
    button->setClipsToBounds(true);
    button->setBackgroundColor(colorButtonEmpty_);
    // Stays disabled until completeButtonAtIndex enables it, which keeps unfinished steps from
    // being tapped.
    button->setEnabled(false);
    button->setAttributedTitle(makeButtonAttributedString(text), kit::Control::Normal);
    button->addTarget(this, [this](kit::Control *sender) { onButtonTap(static_cast<kit::Button *>(sender)); },
                      kit::Control::TouchUpInside);
    return button;
}

kit::AttributedString ARBSegmentView::makeButtonAttributedString(const QString &text)
{
    kit::AttributedString::Attributes attributes;
    attributes.font = KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 10));
    attributes.foregroundColor = QColor(Qt::white);
    return kit::AttributedString(text, attributes);
}

void ARBSegmentView::completeButtonAtIndex(int index)
{
    if (!isStep(index))
        return;
    ARBSegmentButton *button = stepButtons_[index];
    // The block captures by reference, so it has to run before this method returns.
    kit::View::animateWithDuration(kSelectDuration, [&] {
        button->setBackgroundColor(colorButtonComplete_);
        button->setEnabled(true);
        updateSelectedStepIndex(index);
    });
}

void ARBSegmentView::updateSelectedStepIndex(int index)
{
    if (!isStep(index) || !isStep(currentSelectedStepIndex_))
        return;
    kit::Button *previous = stepButtonsBehind_[currentSelectedStepIndex_];
    kit::Button *next = stepButtonsBehind_[index];
    kit::View::animateWithDuration(kSelectDuration, [&] {
        // The order matters when the selected step is selected again: both pointers are then the
        // same ring, and the later alpha of 1 has to win.
        previous->setAlpha(0);
        next->setAlpha(1);
    });
    currentSelectedStepIndex_ = index;
}

void ARBSegmentView::completeStepAtIndex(int index)
{
    // Only three steps exist whatever the segment count: indexes past them are ignored too.
    if (index >= numberOfSegments_ || !isStep(index) || !isStep(currentStepIndex_))
        return;
    ARBSegmentButton *from = stepButtons_[currentStepIndex_];
    ARBSegmentButton *to = stepButtons_[index];
    // The disc's background colour doubles as the record that its step is complete, which is why
    // reset puts the empty colour back.
    if (to->backgroundColor() == colorButtonComplete_) {
        updateSelectedStepIndex(index);
        return;
    }
    const double distance = QLineF(from->center(), to->center()).length();
    if (distance != 0) {
        kit::View *fill = viewPipeFill_;
        // Copied at the start so that the completion can compare it with the number in force when
        // the growth ends.
        const quint64 generation = generation_;
        kit::View::animateWithDuration(kGrowDuration, [fill, distance] {
            QRectF f = fill->frame();
            f.setWidth(f.width() + distance);
            fill->setFrame(f);
        }, [this, index, generation](bool) {
            // A reset meanwhile wins: the step it cleared stays clear.
            if (generation == generation_)
                completeButtonAtIndex(index);
        });
    }
    // Moves on as the growth starts, so a following call measures from the new current step even
    // while the fill is still moving.
    ++currentStepIndex_;
}

void ARBSegmentView::reset()
{
    // Raised before the animations are removed, so a completion that runs during the removal
    // already sees the new number.
    ++generation_;
    if (viewPipeFill_) {
        viewPipeFill_->layer()->removeAllAnimations();
        QRectF f = viewPipeFill_->frame();
        f.setWidth(0);
        viewPipeFill_->setFrame(f);
    }
    for (ARBSegmentButton *button : stepButtons_) {
        button->layer()->removeAllAnimations();
        button->setBackgroundColor(colorButtonEmpty_);
        button->setEnabled(false);
    }
    for (kit::Button *ring : stepButtonsBehind_) {
        ring->layer()->removeAllAnimations();
        ring->setAlpha(0);
    }
    // Both indexes return to 0 before the first step is completed again, because
    // updateSelectedStepIndex hides the ring at the old selection.
    currentStepIndex_ = 0;
    currentSelectedStepIndex_ = 0;
    completeButtonAtIndex(0);
}

void ARBSegmentView::onButtonTap(kit::Button *sender)
{
    const auto found = std::find(stepButtons_.begin(), stepButtons_.end(), sender);
    if (found == stepButtons_.end())
        return;
    const int index = int(found - stepButtons_.begin());
    // Only a move to the right asks the delegate; going back or tapping the selected step does
    // not.
    if (index > currentSelectedStepIndex_ && delegate_ && !delegate_->canContinueToNextStep())
        return;
    // The selection moves before the delegate is told, so the delegate already reads the new
    // index.
    updateSelectedStepIndex(index);
    if (delegate_)
        delegate_->didTapButtonAtIndex(index);
}
