#pragma once

#include "kit/animation/TimingFunction.h"
#include "kit/foundation/Clock.h"
#include "kit/views/View.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <memory>
#include <optional>

namespace kit {
class AnimationGroup;
class Layer;
class ShapeLayer;
class GradientLayer;
} // namespace kit

// Where a chart reads its values and column texts. Not owned by the chart: it must outlive it
// (the history chart is both the chart's superview and its source).
class ChartViewDataSource
{
public:
    virtual ~ChartViewDataSource() = default;
    virtual int valueAtColumn(int column) = 0;
    virtual QString textForXLabelAtColumn(int column) = 0;
};

// A small animated line chart: a smooth white line through one value per column over a
// translucent gradient, a dashed grid, numbers at the left, texts under the columns and a dot on
// each value. Configure, then build once; reloadData reads the values and plays the rise.
//
// One row or one column has no grid step: the single line sits at the top, the single point at
// x = 0. A maxValue of 0 puts every point on the bottom line.
class ChartView : public kit::View
{
    Q_OBJECT
public:
    explicit ChartView(const QRectF &frame = QRectF());
    ~ChartView() override;

    ChartViewDataSource *dataSource() const { return dataSource_; }
    void setDataSource(ChartViewDataSource *source) { dataSource_ = source; }
    int rowsCount() const { return rowsCount_; }
    void setRowsCount(int rows) { rowsCount_ = rows; }
    int columnsCount() const { return columnsCount_; }
    void setColumnsCount(int columns) { columnsCount_ = columns; }
    int minValue() const { return minValue_; }
    void setMinValue(int value) { minValue_ = value; }
    int maxValue() const { return maxValue_; }
    void setMaxValue(int value) { maxValue_ = value; }
    // An invalid colour is clear.
    QColor topColor() const { return topColor_; }
    void setTopColor(const QColor &colour) { topColor_ = colour; }
    QColor bottomColor() const { return bottomColor_; }
    void setBottomColor(const QColor &colour) { bottomColor_ = colour; }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    kit::TimingFunction animationTimingFunction() const { return timing_; }
    void setAnimationTimingFunction(const kit::TimingFunction &timing) { timing_ = timing; }
    double yLabelsWidth() const { return yLabelsWidth_; }
    void setYLabelsWidth(double width) { yLabelsWidth_ = width; }
    double xLabelsHeight() const { return xLabelsHeight_; }
    void setXLabelsHeight(double height) { xLabelsHeight_ = height; }

    // Plot area, grid and labels from the bounds and the configuration.
    void build();
    // Reads the values again, redraws line, gradient and dots and plays the animation.
    void reloadData();

    void addChartLines();
    void addYLabels();
    void addXLabels();
    void loadValuePoints();
    static QPainterPath getQuadCurvePathForPoints(const QList<QPointF> &points);
    static QPointF getMidPointBetweenPoint(const QPointF &a, const QPointF &b);
    // The midpoint moved vertically onto b's height.
    static QPointF getControlPointForPoint(const QPointF &a, const QPointF &b);
    void loadValuesLineLayer();
    kit::GradientLayer *getGradientLayer() const;
    void loadMaskPath();
    void loadMaskLayer();
    void addValueDotLayers();
    std::shared_ptr<kit::AnimationGroup> getAnimationGroup() const;
    void startAnimations();

    kit::Layer *chartLayer() const { return chartLayer_; }
    double chartWidth() const { return chartWidth_; }
    double chartHeight() const { return chartHeight_; }
    kit::View *yLabelsView() const { return yLabelsView_; }
    kit::View *xLabelsView() const { return xLabelsView_; }
    const QList<int> &values() const { return values_; }
    const QList<QPointF> &valuePoints() const { return valuePoints_; }
    const QPainterPath &valuesLinePath() const { return valuesLinePath_; }
    kit::ShapeLayer *valuesLineLayer() const { return valuesLineLayer_; }
    const QPainterPath &maskPath() const { return maskPath_; }
    kit::ShapeLayer *maskLayer() const { return maskLayer_; }
    const QList<kit::ShapeLayer *> &valueDotLayers() const { return valueDotLayers_; }

    // The area under a curve of `points`, closed along the plot area's bottom edge.
    QPainterPath closedMaskPath(const QPainterPath &curve) const;

private:
    void removePlotLayers();

    ChartViewDataSource *dataSource_ = nullptr;
    int rowsCount_ = 0;
    int columnsCount_ = 0;
    int minValue_ = 0;
    int maxValue_ = 0;
    QColor topColor_;
    QColor bottomColor_;
    double animationDuration_ = 0;
    kit::TimingFunction timing_;
    double yLabelsWidth_ = 0;
    double xLabelsHeight_ = 0;

    // Set by build from the device: the margin around the plot area and the labels' font size.
    double margin_ = 10;
    double fontSize_ = 10;

    kit::Layer *chartLayer_ = nullptr;
    double chartWidth_ = 0;
    double chartHeight_ = 0;
    kit::View *yLabelsView_ = nullptr;
    kit::View *xLabelsView_ = nullptr;
    QList<int> values_;
    QList<QPointF> valuePoints_;
    QPainterPath valuesLinePath_;
    kit::ShapeLayer *valuesLineLayer_ = nullptr;
    QPainterPath maskPath_;
    kit::ShapeLayer *maskLayer_ = nullptr;
    kit::GradientLayer *gradientLayer_ = nullptr;
    QList<kit::ShapeLayer *> valueDotLayers_;
    // The pending pop of the dots; a reload cancels it, since it would reach dots already gone.
    std::optional<kit::Clock::Token> dotsToken_;
};
