/*
 * Draws an animated line chart inside a view out of layers and labels. build() works out the plot
 * area from the bounds and creates the containers. reloadData() empties them, asks the data source
 * for values and texts, and turns the values into points, the points into a curve, and the curve
 * into both a stroked line and the mask of a gradient. startAnimations() then lets line and mask
 * rise from the bottom edge, and a delayed callback pops the dots in. The steps pass their results
 * on through members, so their order in reloadData() matters.
 */
#include "progress/views/ChartView.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "store/MultiLang.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/layers/GradientLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/text/Label.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor kWhite(255, 255, 255);
// In seconds, and on top of the rise: after a rise of 2.4 seconds the dots are fully shown at 3.0.
constexpr double kDotsDuration = 0.6;

// A group's members run for the whole group, on its timing (the group's own timing does not reach them).
std::shared_ptr<kit::BasicAnimation> fromTo(const char *keyPath, const QVariant &from, const QVariant &to, double duration,
                                            const kit::TimingFunction &timing)
{
    auto animation = kit::BasicAnimation::make(QString::fromLatin1(keyPath));
    // An invalid QVariant means that no start value is set; the opacity of the dots is animated
    // that way.
    if (from.isValid())
        animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(duration);
    animation->setTimingFunction(timing);
    return animation;
}

} // namespace

ChartView::ChartView(const QRectF &frame)
    : kit::View(frame)
{
}

ChartView::~ChartView()
{
    // The pending callback captures this and walks valueDotLayers_, so it must not fire once the
    // view is gone.
    if (dotsToken_)
        kit::Clock::shared().cancel(*dotsToken_);
}

// The containers are made on the first call and just get new frames on later ones. The plot's
// frame has to come first, because the grid and the column texts take their sizes from chartWidth_
// and chartHeight_.
void ChartView::build()
{
    margin_ = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    fontSize_ = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    const QRectF b = bounds();
    // Half a label row. The plot starts this far down so that its top line is level with the
    // middle of the first number. With a height of 224, 24 of it for the column texts, and 5 rows,
    // a row is 40 high and the plot starts at 20.
    const double halfRow = rowsCount_ > 0 ? (b.height() - xLabelsHeight_) / rowsCount_ / 2 : 0;

    if (!chartLayer_) {
        chartLayer_ = new kit::Layer;
        layer()->addSublayer(chartLayer_);
    }
    chartLayer_->setFrame(QRectF(b.x() + yLabelsWidth_ + margin_, b.y() + halfRow, b.width() - yLabelsWidth_ - 2 * margin_,
                                 b.height() - halfRow - margin_ - xLabelsHeight_));
    chartWidth_ = chartLayer_->frame().width();
    chartHeight_ = chartLayer_->frame().height();
    addChartLines();

    if (!yLabelsView_) {
        yLabelsView_ = new kit::View;
        addSubview(yLabelsView_);
    }
    yLabelsView_->setFrame(QRectF(0, 0, yLabelsWidth_, b.height() - xLabelsHeight_));
    IOUtilities::empty(yLabelsView_);
    addYLabels();

    if (!xLabelsView_) {
        xLabelsView_ = new kit::View;
        addSubview(xLabelsView_);
    }
    // Reaches one margin beyond the plot on both sides, so the first and last texts have room
    // around the outer points.
    xLabelsView_->setFrame(QRectF(yLabelsWidth_, chartLayer_->frame().bottom() + margin_, chartWidth_ + 2 * margin_, xLabelsHeight_));
    IOUtilities::empty(xLabelsView_);
    addXLabels();
}

void ChartView::addChartLines()
{
    if (!chartLayer_)
        return;
    const double lineWidth = IOUtilitiesGlobals::getValueByDeviceForPhone(1);
    // With one row there is no step: its only line is the top edge.
    const double step = rowsCount_ > 1 ? chartHeight_ / (rowsCount_ - 1) : 0;
    // Dividing by one less than the row count puts a line on both edges: 5 rows in a height of 160
    // give a step of 40 and lines at 0, 40, 80, 120 and 160.
    for (int a = 0; a < rowsCount_; ++a) {
        const double y = step * a;
        QPainterPath line;
        line.moveTo(0, y);
        line.lineTo(chartWidth_, y);
        auto *grid = new kit::ShapeLayer;
        grid->setFrame(QRectF(0, 0, chartWidth_, chartHeight_));
        grid->setPath(line);
        grid->setFillColor(QColor());
        QColor stroke = kWhite;
        stroke.setAlphaF(0.2);
        grid->setStrokeColor(stroke);
        grid->setLineWidth(lineWidth);
        grid->setLineDashPattern({3, 2});
        grid->setStrokeStart(0);
        chartLayer_->addSublayer(grid);
    }
}

void ChartView::addYLabels()
{
    if (!yLabelsView_ || rowsCount_ <= 0)
        return;
    // Whole-number step, truncated towards zero.
    const int step = rowsCount_ > 1 ? (maxValue_ - minValue_) / (rowsCount_ - 1) : 0;
    const double rowHeight = yLabelsView_->bounds().height() / rowsCount_;
    // std::clamp needs a lower limit that is not above the upper one. Taking the smaller of the
    // two keeps that true even when minValue_ exceeds maxValue_.
    const int low = std::min(minValue_, maxValue_);
    // Runs from the top down: 0 to 100 in 5 rows gives a step of 25 and the numbers 100, 75, 50,
    // 25 and 0.
    for (int i = 0; i < rowsCount_; ++i) {
        const int v = std::clamp(maxValue_ - step * i, low, maxValue_);
        auto *label = new kit::Label(QRectF(0, rowHeight * i, yLabelsWidth_, rowHeight));
        // Zero is printed on the bottom row alone. When both limits are 0 every row works out to
        // 0, and this avoids a whole column of zeros.
        label->setText(v == 0 && i != rowsCount_ - 1 ? QString() : MultiLang::localizedNumber(v));
        label->setTextColor(kWhite);
        label->setTextAlignment(kit::TextAlignment::Right);
        label->setFont(KVXUtilities::lightFontWithSize(fontSize_));
        yLabelsView_->addSubview(label);
    }
}

void ChartView::addXLabels()
{
    if (!xLabelsView_ || columnsCount_ <= 0)
        return;
    const double columnWidth = xLabelsView_->bounds().width() / columnsCount_;
    for (int i = 0; i < columnsCount_; ++i) {
        auto *label = new kit::Label(QRectF(columnWidth * i, 0, columnWidth, xLabelsHeight_));
        label->setText(dataSource_ ? dataSource_->textForXLabelAtColumn(i) : QString());
        label->setTextColor(kWhite);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setFont(KVXUtilities::lightFontWithSize(fontSize_));
        xLabelsView_->addSubview(label);
    }
}

// Heights are measured from zero and y grows downwards, so maxValue_ lands on the top edge and 0
// on the bottom. With maxValue_ 200 and a plot 120 high, a value of 50 gives r = 0.25 and y = 90.
// A column has the same index in values_ and valuePoints_.
void ChartView::loadValuePoints()
{
    values_.clear();
    valuePoints_.clear();
    // One column has no step: its point sits at x = 0.
    const double step = columnsCount_ > 1 ? chartWidth_ / (columnsCount_ - 1) : 0;
    for (int i = 0; i < columnsCount_; ++i) {
        const int v = dataSource_ ? dataSource_->valueAtColumn(i) : 0;
        const double r = maxValue_ != 0 ? double(v) / double(maxValue_) : 0.0;
        values_ << v;
        valuePoints_ << QPointF(step * i, (1 - r) * chartHeight_);
    }
}

QPointF ChartView::getMidPointBetweenPoint(const QPointF &a, const QPointF &b)
{
    return QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
}

// diff is the distance from the midpoint to b's height, so the shift ends exactly there: for a =
// (0, 0) and b = (10, 20) the midpoint (5, 10) becomes (5, 20). Equal heights need no shift.
QPointF ChartView::getControlPointForPoint(const QPointF &a, const QPointF &b)
{
    QPointF control = getMidPointBetweenPoint(a, b);
    const double diff = std::abs(b.y() - control.y());
    if (a.y() < b.y())
        control.ry() += diff;
    else if (a.y() > b.y())
        control.ry() -= diff;
    return control;
}

QPainterPath ChartView::getQuadCurvePathForPoints(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    QPointF previous = points.first();
    path.moveTo(previous);
    // Two quadratic pieces per point, also for the first (degenerate there), so that every curve
    // of the same number of points has the same elements and one can morph into another.
    for (const QPointF &point : points) {
        // Both control points are level with an end of the span, so the curve leaves one value and
        // reaches the next horizontally, without overshooting either. From (0, 100) to (40, 20)
        // the midpoint is (20, 60) and the control points are (10, 100) and (30, 20).
        const QPointF mid = getMidPointBetweenPoint(previous, point);
        path.quadTo(getControlPointForPoint(mid, previous), mid);
        path.quadTo(getControlPointForPoint(mid, point), point);
        previous = point;
    }
    return path;
}

// Leaves the new layer unattached; reloadData() places it. The frame covers the plot area from its
// origin, so the path can use the coordinates of valuePoints_ unchanged.
void ChartView::loadValuesLineLayer()
{
    valuesLineLayer_ = new kit::ShapeLayer;
    valuesLineLayer_->setFrame(QRectF(0, 0, chartWidth_, chartHeight_));
    valuesLineLayer_->setPath(valuesLinePath_);
    valuesLineLayer_->setLineWidth(IOUtilitiesGlobals::getValueByDeviceForPhone(1));
    valuesLineLayer_->setFillColor(QColor());
    valuesLineLayer_->setStrokeColor(kWhite);
}

kit::GradientLayer *ChartView::getGradientLayer() const
{
    auto *gradient = new kit::GradientLayer;
    gradient->setFrame(QRectF(0, 0, chartWidth_, chartHeight_));
    // Thins the gradient as a whole, in addition to the alpha of its two colours.
    gradient->setOpacity(0.25);
    gradient->setColors({topColor_.isValid() ? topColor_ : QColor(Qt::transparent),
                         bottomColor_.isValid() ? bottomColor_ : QColor(Qt::transparent)});
    return gradient;
}

QPainterPath ChartView::closedMaskPath(const QPainterPath &curve) const
{
    QPainterPath path = curve;
    // An empty path starts at (0, 0) in Qt, so adding the lines below to it would produce a
    // triangle instead of no area.
    if (path.elementCount() == 0)
        return path;
    // From the last point to the bottom right corner, then along the bottom to the left; closing
    // the path leads back up to the first point.
    path.lineTo(chartWidth_, chartHeight_);
    path.lineTo(0, chartHeight_);
    path.closeSubpath();
    return path;
}

void ChartView::loadMaskPath()
{
    maskPath_ = closedMaskPath(valuesLinePath_);
}

// Takes maskPath_ as it stands, so loadMaskPath() has to run first.
void ChartView::loadMaskLayer()
{
    maskLayer_ = new kit::ShapeLayer;
    maskLayer_->setFrame(QRectF(0, 0, chartWidth_, chartHeight_));
    maskLayer_->setPath(maskPath_);
}

void ChartView::addValueDotLayers()
{
    valueDotLayers_.clear();
    const double s = IOUtilitiesGlobals::getValueByDeviceForPhone(4);
    for (const QPointF &point : valuePoints_) {
        auto *dot = new kit::ShapeLayer;
        dot->setFrame(QRectF(point.x() - s / 2, point.y() - s / 2, s, s));
        dot->setFillColor(QColor());
        // The dot has no path: its background, rounded by half the side, makes the disc.
        dot->setBackgroundColor(kWhite);
        dot->setCornerRadius(s / 2);
        // Stays invisible during the rise; the callback in startAnimations() brings it to 1.
        dot->setOpacity(0);
        chartLayer_->addSublayer(dot);
        valueDotLayers_ << dot;
    }
}

std::shared_ptr<kit::AnimationGroup> ChartView::getAnimationGroup() const
{
    auto group = kit::AnimationGroup::make();
    group->setDuration(animationDuration_);
    group->setTimingFunction(timing_);
    return group;
}

void ChartView::removePlotLayers()
{
    if (dotsToken_) {
        kit::Clock::shared().cancel(*dotsToken_);
        dotsToken_.reset();
    }
    // The members are cleared along with the layers deleted below, so that none keeps pointing at
    // a deleted one.
    valuesLineLayer_ = nullptr;
    maskLayer_ = nullptr;
    gradientLayer_ = nullptr;
    valueDotLayers_.clear();
    if (!chartLayer_)
        return;
    // A standalone layer taken off its superlayer is ours again.
    const std::vector<kit::Layer *> sublayers = chartLayer_->sublayers();
    // Walks a copy, since taking a layer off changes the plot's own list. The grid lines go as
    // well, which is why reloadData() adds them again.
    for (kit::Layer *sublayer : sublayers) {
        sublayer->removeFromSuperlayer();
        delete sublayer;
    }
}

// Works with the plot size of the last build(), so changed bounds or label sizes need a build()
// before this. The labels are remade here because the maximum or the texts may have changed.
void ChartView::reloadData()
{
    if (!chartLayer_)
        build();
    removePlotLayers();
    IOUtilities::empty(yLabelsView_);
    IOUtilities::empty(xLabelsView_);
    addYLabels();
    addXLabels();

    loadValuePoints();
    // The curve needs the points, the line layer and the mask path need the curve, and the mask
    // layer needs the mask path.
    valuesLinePath_ = getQuadCurvePathForPoints(valuePoints_);
    loadValuesLineLayer();
    gradientLayer_ = getGradientLayer();
    loadMaskPath();
    loadMaskLayer();
    gradientLayer_->setMask(maskLayer_);

    // Back to front: gradient, line, grid, dots.
    chartLayer_->addSublayer(gradientLayer_);
    chartLayer_->addSublayer(valuesLineLayer_);
    addChartLines();
    addValueDotLayers();
    startAnimations();
}

void ChartView::startAnimations()
{
    if (!valuesLineLayer_ || !maskLayer_)
        return;
    // The same points dropped to the bottom edge. Their x stays, so the curve grows straight up
    // into place.
    QList<QPointF> flatPoints = valuePoints_;
    for (QPointF &point : flatPoints)
        point.setY(chartHeight_);
    const QPainterPath flatPath = getQuadCurvePathForPoints(flatPoints);
    const QPainterPath flatMask = closedMaskPath(flatPath);

    // The layer already holds its final path, so the line stays where it is when the animation
    // ends.
    auto line = getAnimationGroup();
    const double d = animationDuration_;
    line->setAnimations({fromTo("path", QVariant::fromValue(flatPath), QVariant::fromValue(valuesLinePath_), d, timing_),
                         fromTo("strokeEnd", 0.0, 1.0, d, timing_)});
    valuesLineLayer_->addAnimation(line);

    // Duration and timing equal those of the line, so the upper edge of the gradient keeps level
    // with it on the way up.
    auto mask = getAnimationGroup();
    mask->setAnimations({fromTo("opacity", 0.0, 1.0, d, timing_),
                         fromTo("path", QVariant::fromValue(flatMask), QVariant::fromValue(maskPath_), d, timing_)});
    maskLayer_->addAnimation(mask);

    dotsToken_ = kit::after(
        animationDuration_,
        [this] {
            // The token is spent once this runs; dropping it keeps a later reload or the
            // destructor from cancelling it.
            dotsToken_.reset();
            for (kit::ShapeLayer *dot : valueDotLayers_) {
                auto pop = kit::AnimationGroup::make();
                pop->setDuration(kDotsDuration);
                pop->setTimingFunction(timing_);
                pop->setAnimations({fromTo("opacity", QVariant(), 1.0, kDotsDuration, timing_),
                                    fromTo("transform.scale", 0.0, 1.0, kDotsDuration, timing_)});
                dot->addAnimation(pop);
                // Sets the layer's own value, so that the dot remains visible after the pop has
                // run out.
                dot->setOpacity(1);
            }
        },
        this);
}
