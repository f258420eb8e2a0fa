#include "toolkit/controls/LoadingDotsView.h"

#include "kit/foundation/DispatchQueue.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace {
constexpr double kHopHeight = 5;
// A step that changes nothing (or takes no time) still waits this long before the next one, so
// the cycle never spins on the main queue.
constexpr double kIdleStep = 1.0 / 60;

struct DotState
{
    double alpha;
    QTransform transform;
    bool operator==(const DotState &) const = default;
};
} // namespace

LoadingDotsView::LoadingDotsView(const QRectF &frame) : kit::View(frame) {}

QColor LoadingDotsView::colorForLoadingType(int type)
{
    switch (type) {
    case LoadingTypePulse: return KVXUtilities::getVeryDarkRedColor();
    case LoadingTypeHop: return KVXUtilities::getLightBlueColor();
    default: return QColor(Qt::transparent);
    }
}

void LoadingDotsView::build() { loadView(); }

void LoadingDotsView::loadView()
{
    setAlpha(0);
    ++cycle_;
    for (kit::View *dot : std::as_const(dotViews_)) {
        dot->removeFromSuperview();
        delete dot;
    }
    dotViews_.clear();
    const int n = numberOfDots_;
    if (n <= 0)
        return;
    const double width = bounds().width();
    const double side = bounds().height();
    for (int i = 0; i < n; ++i) {
        // Equal gaps with the first dot on the left edge and the last on the right; a single dot
        // stands in the middle.
        const double x = n == 1 ? (width - side) / 2 : i * (side + (width - n * side) / (n - 1));
        auto *dot = new kit::View(QRectF(x, 0, side, side));
        dot->setBackgroundColor(colorForLoadingType(loadingType_));
        dot->setAlpha(maxAlpha_);
        IOUtilities::setRounded(dot);
        addSubview(dot);
        dotViews_.append(dot);
    }
}

void LoadingDotsView::show()
{
    IOUtilities::fadeIn(this);
    ++cycle_;
    for (kit::View *dot : std::as_const(dotViews_)) {
        // A cycle already running ends here; the new one starts at the first dot.
        dot->layer()->removeAllAnimations();
        dot->setAlpha(maxAlpha_);
    }
    if (!dotViews_.isEmpty())
        dotViews_.first()->setAlpha(minAlpha_);
    animateDotViewAtIndex(0);
}

void LoadingDotsView::hide()
{
    ++cycle_;
    for (kit::View *dot : std::as_const(dotViews_)) {
        dot->layer()->removeAllAnimations();
        dot->setAlpha(maxAlpha_);
        dot->setTransform(QTransform());
    }
    IOUtilities::fadeOutIfNeeded(this);
}

void LoadingDotsView::setLoadingType(int type)
{
    loadingType_ = type;
    const QColor colour = colorForLoadingType(type);
    IOUtilities::animateWithAnimations([dots = dotViews_, colour] {
        for (kit::View *dot : dots)
            dot->setBackgroundColor(colour);
    });
}

void LoadingDotsView::animateDotViewAtIndex(int index)
{
    const int count = int(dotViews_.size());
    if (count == 0)
        return;
    if (index < 0 || index >= count)
        index = 0;
    kit::View *dot = dotViews_[index];
    kit::View *next = dotViews_[(index + 1) % count];
    const auto state = [dot, next] {
        return std::pair{DotState{dot->alpha(), dot->transform()}, DotState{next->alpha(), next->transform()}};
    };
    const auto before = state();
    const quint64 cycle = cycle_;
    auto idle = std::make_shared<bool>(false);
    // A step that changes nothing completes on the next turn with no view to guard it, so the
    // completion checks that this view is still there.
    QPointer<LoadingDotsView> self(this);
    kit::View::animateWithDuration(animationDuration_, [this, dot, next] {
        if (loadingType_ == LoadingTypeHop) {
            dot->setAlpha(1);
            dot->setTransform(QTransform());
            next->setTransform(QTransform::fromTranslate(0, -kHopHeight));
        } else {
            dot->setTransform(QTransform());
            dot->setAlpha(maxAlpha_);
            next->setAlpha(minAlpha_);
        }
    }, [this, self, index, cycle, idle](bool finished) {
        if (!self || !finished || cycle != cycle_)
            return;
        if (!*idle) {
            animateDotViewAtIndex(index + 1);
            return;
        }
        kit::after(std::max(animationDuration_, kIdleStep), [this, index, cycle] {
            if (cycle == cycle_)
                animateDotViewAtIndex(index + 1);
        }, this);
    });
    *idle = animationDuration_ <= 0 || state() == before;
}
