/*
 * Shows a streak of days as a row of round bubbles that scrolls by itself to the current day.
 * buildWithBubblesCount lays out the whole strip and sizes it for offset 0; startAnimation then
 * runs a repeating timer whose ticks move the content offset to its end, where finishAnimation
 * stops the timer and dresses the resting strip. These steps share the bubble list, the containers
 * and the timer, so a build has to come before an animation, and a rebuild first stops a running
 * one.
 */
#include "progress/views/StreakBubblesView.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "store/MultiLang.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "server/UserManager.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor kStreakGreen = QColor::fromRgbF(0.298f, 0.855f, 0.392f, 1.0f);
const QColor kGrey = QColor::fromRgbF(0, 0, 0, 0.2f);
constexpr double kTick = 1.0 / 60.0;

} // namespace

StreakBubblesView::StreakBubblesView(const QRectF &frame) : kit::ScrollView(frame) { commonInit(); }

StreakBubblesView::~StreakBubblesView()
{
    // The timer's callback captures this view, so it must not fire once the view is gone.
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
}

void StreakBubblesView::commonInit() { userManager_ = &UserManager::sharedManager(); }

bool StreakBubblesView::isAnimating() const { return scrollViewAnimationTimer_ && scrollViewAnimationTimer_->isValid(); }

void StreakBubblesView::buildWithBubblesCount(int count)
{
    // Stopped before the bubbles are deleted, since a tick walks bubbleLabels_ and would touch
    // freed labels.
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    for (kit::View *container : std::as_const(containers_))
        delete container;
    containers_.clear();
    removedContainers_.clear();
    lastBubbleLabel_ = nullptr;

    setClipsToBounds(true);
    visibleBubblesCount_ = count;
    // At least 1, so that a count of 0 does not divide by zero.
    const int n = std::max(count, 1);
    const double size = std::floor(bounds().width() / n);
    bubbleLabels_.clear();
    const int streak = std::max(userManager_->getCurrentStreak(), 0);

    // Rounding the bubble size down leaves spare width, split here between both sides: a width of
    // 375 gives bubbles of 53, a strip of 371 and a left edge of 2.
    if (count == 7) {
        QRectF narrowed = frame();
        narrowed.moveLeft((narrowed.width() - n * size) / 2);
        narrowed.setWidth(n * size);
        setFrame(narrowed);
    }

    // The padding on both sides lets the first and the current day stand in the middle. With count
    // 7 and a streak of 10, half is 3 and total is 16: offset 0 centres day 1, and the end offset
    // of 9 bubble widths centres day 10.
    const int half = (count - 1) / 2;
    const int total = streak + 2 * half;
    setScrollEnabled(false);
    setDelegate(this);
    const double height = bounds().height();
    setContentSize(QSizeF(size * total, height));

    const double fontSize = (kit::Device::isPad() ? 34 : 24) - (count == 7 ? 0 : 10);
    for (int i = 1; i <= total; ++i) {
        auto *container = new kit::View(QRectF(size * (i - 1), height / 2 - size / 2, size, size));
        auto *label = new kit::Label(QRectF(0, 0, size, size));
        if (i > half && i <= half + streak) {
            label->setText(MultiLang::localizedNumber(i - half));
            label->setBackgroundColor(kStreakGreen);
        } else {
            if (i > half + streak)
                label->setText(MultiLang::localizedNumber(i - half));
            label->setBackgroundColor(kGrey);
        }
        label->setTextColor(Qt::white);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setFont(kit::Font::systemFont(fontSize));
        label->layer()->setCornerRadius(size / 2);
        label->setClipsToBounds(true);
        // The current day's label waits at scale 0 over a grey circle, so its place looks empty
        // until finishAnimation bounces the label in. The circle is one extra entry in
        // bubbleLabels_, which finishAnimation relies on when it derives the day.
        if (streak > 0 && i == half + streak) {
            label->setTransform(QTransform::fromScale(0, 0));
            auto *circle = new kit::View(QRectF(0, 0, size, size));
            circle->setBackgroundColor(kGrey);
            circle->layer()->setCornerRadius(size / 2);
            container->addSubview(circle);
            bubbleLabels_.append(circle);
            lastBubbleLabel_ = label;
        }
        container->addSubview(label);
        bubbleLabels_.append(label);
        addSubview(container);
        containers_.append(container);
    }
    updateBubblesSizeAtOffset(0);
}

void StreakBubblesView::scrollViewDidScroll(kit::ScrollView *scrollView) { updateBubblesSizeAtOffset(scrollView->contentOffset().x()); }

// Sizes follow the bubble's centre as a share of the visible width. In the middle (0.5) nearness
// is 1, giving scale 0.6 and full opacity; at either edge or beyond it is 0.5, giving scale 0.3,
// opacity 0.25 and a shift towards the middle. The current day's label is left out because its
// transform belongs to the pop-in.
void StreakBubblesView::updateBubblesSizeAtOffset(double x)
{
    const double width = frame().width();
    if (width <= 0)
        return;
    for (kit::View *element : std::as_const(bubbleLabels_)) {
        if (element == lastBubbleLabel_ || !element->superview())
            continue;
        const double place = (element->superview()->frame().center().x() - x) / width;
        const double fromEdge = place <= 0.5 ? place : 1 - place;
        const double nearness = std::clamp(fromEdge + 0.5, 0.5, 1.0);
        const double shift = 40 * (1 - nearness) * (place <= 0.5 ? 1 : -1);
        QTransform transform = QTransform::fromScale(0.6 * nearness, 0.6 * nearness);
        transform.translate(shift, 0);
        element->setTransform(transform);
        element->setAlpha(nearness * nearness);
    }
}

void StreakBubblesView::startAnimation()
{
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    scrollViewAnimationTimer_ = kit::Timer::scheduledTimer(kTick, true, [this] { onScrollViewAnimationTimerUpdate(); }, this);
}

void StreakBubblesView::onScrollViewAnimationTimerUpdate()
{
    // With 7 bubbles, a streak of 0 or 1 leaves nothing to scroll, so the first tick finishes.
    const double end = contentSize().width() - frame().width();
    double x = contentOffset().x();
    if (x < end) {
        // The step grows with the streak, as the distance does, so long and short streaks take a
        // similar time.
        const double step = IOUtilitiesGlobals::getValueByDeviceForPhone(0.75 * userManager_->getCurrentStreak());
        // A streak read as 0 mid-way would never get there: go to the end at once.
        x = step > 0 ? std::min(x + step, end) : end;
        setContentOffset(QPointF(x, 0));
        return;
    }
    finishAnimation();
}

void StreakBubblesView::finishAnimation()
{
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    // From the sizes of the resting offset, so that a replay enlarges the neighbours only once.
    updateBubblesSizeAtOffset(contentOffset().x());
    // The list holds the streak, the padding and the extra circle, so with 7 visible and a streak
    // of 10 it has 17 entries and k is 10, the current day.
    const int k = int(bubbleLabels_.size()) - visibleBubblesCount_;
    const int half = (visibleBubblesCount_ - 1) / 2;
    for (kit::View *element : std::as_const(bubbleLabels_)) {
        auto *label = dynamic_cast<kit::Label *>(element);
        if (!label)
            continue;
        const int number = label->text().toInt();
        if (number == k - 1 || number == k + 1) {
            QTransform transform = label->transform();
            transform.scale(1.2, 1.2);
            label->setTransform(transform);
        }
        // Days left of the resting window go: for day 10 with 7 visible, those numbered below 7,
        // and the empty bubbles too, whose text reads as 0. Ownership moves from containers_ to
        // removedContainers_, so a rebuild frees each container once.
        if (number < k - half) {
            kit::View *container = label->superview();
            if (container && container->superview() == this) {
                container->removeFromSuperview();
                containers_.removeOne(container);
                removedContainers_.emplace_back(container);
            }
        }
    }
    if (lastBubbleLabel_)
        KVXUtilities::bounce(lastBubbleLabel_);
}
