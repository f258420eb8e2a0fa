// The line chart's geometry (grid, numbers, points, curve, area under it), its layers and timed
// animation on the virtual clock, and the history section's seven calendar days read from the
// real "my_score" table; screenshots of the history chart after its animation on each device.

#include "server/ServerTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"
#include "support/TimeZoneScope.h"

#include "progress/ScoreLog.h"
#include "progress/views/ChartView.h"
#include "progress/views/HistoryChartView.h"
#include "server/Profile.h"

#include "kit/foundation/Device.h"
#include "kit/layers/GradientLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QTimeZone>

namespace {

// Stands in for the chart's data with a plain list. QList::value returns 0 past the end, so a test
// may pass fewer values than columns, or none at all, and still build a chart.
class FixedSource : public ChartViewDataSource
{
public:
    QList<int> values;
    int valueAtColumn(int column) override { return values.value(column); }
    QString textForXLabelAtColumn(int column) override { return QStringLiteral("c%1").arg(column); }
};

// A 300 x 200 chart on a phone: margin 10, labels 20 wide and high, so 5 rows put the plot area at
// (30, 18) with 260 x 152 points.
class Chart : public ::testing::Test
{
protected:
    // The current device is global state, so it is set before each test and put back afterwards.
    // The sizes expected below hold for the phone.
    void SetUp() override { kit::Device::setCurrent(kit::Device::Class::Phone); }
    void TearDown() override { kit::Device::setCurrent(kit::Device::Class::Phone); }

    // Replaces both the source's values and the chart, so a reference returned by an earlier call
    // dangles after the next one. A test that calls this repeatedly must finish with each chart
    // before making another.
    ChartView &make(int rows, int columns, int maxValue, QList<int> values)
    {
        source.values = std::move(values);
        chart = std::make_unique<ChartView>(QRectF(0, 0, 300, 200));
        chart->setDataSource(&source);
        chart->setRowsCount(rows);
        chart->setColumnsCount(columns);
        chart->setMinValue(0);
        chart->setMaxValue(maxValue);
        chart->setYLabelsWidth(20);
        chart->setXLabelsHeight(20);
        chart->setAnimationDuration(2.4);
        chart->setAnimationTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseOut));
        // Runs after the setters because it lays out labels and grid from their values. It does
        // not load the points; tests that need them call reloadData() themselves.
        chart->build();
        return *chart;
    }
    // Reads the labels in subview order. The cast is unchecked, so this may only be given a view
    // whose subviews are all labels.
    static QStringList texts(const kit::View *labels)
    {
        QStringList out;
        for (const kit::View *view : labels->subviews())
            out << static_cast<const kit::Label *>(view)->text();
        return out;
    }

    kit::testing::VirtualClock clock;
    // The chart is handed a plain pointer to this source. Members are destroyed in reverse order,
    // so declaring the source before the chart keeps it alive until the chart is gone.
    FixedSource source;
    std::unique_ptr<ChartView> chart;
};

// One row of the table: the chart's settings and the label texts expected from top to bottom.
struct YLabelsCase
{
    const char *name;
    int rows;
    int minValue, maxValue;
    QStringList texts;
};

class ChartYLabels : public Chart, public ::testing::WithParamInterface<YLabelsCase> {};

// The expected numbers count down from maxValue in whole steps of (max - min) / (rows - 1),
// truncated. With 5 rows and a maximum of 9, 9 / 4 gives 2, hence 9, 7, 5, 3, 1; a maximum of 3
// gives step 0 and repeats 3.
TEST_P(ChartYLabels, WholeNumberStepsAndZeroOnlyOnTheLastRow)
{
    const YLabelsCase &row = GetParam();
    ChartView &view = make(row.rows, 7, row.maxValue, {});
    view.setMinValue(row.minValue);
    // make() has already built once with a minimum of 0. The second build applies the new minimum
    // and has to replace the old labels, otherwise the count checked below would be doubled.
    view.build();
    EXPECT_EQ(texts(view.yLabelsView()), row.texts);
    // Rows share the column's height evenly from the top.
    const double rowHeight = 180.0 / row.rows;
    const auto &labels = view.yLabelsView()->subviews();
    // Stops the test on a wrong count, so that back() is not called on an empty list.
    ASSERT_EQ(int(labels.size()), row.rows);
    EXPECT_DOUBLE_EQ(labels.back()->frame().top(), rowHeight * (row.rows - 1));
    EXPECT_DOUBLE_EQ(labels.back()->frame().height(), rowHeight);
}

// The range of 5 to 6 over 3 rows truncates to step 0, so every label stays at 6. A single row
// leaves rows - 1 at zero, so that case shows that no step is computed from it. The lambda turns
// each name into a test name, which must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChartYLabels,
    ::testing::Values(YLabelsCase{"max10_step2", 5, 0, 10, {"10", "8", "6", "4", "2"}},
                      YLabelsCase{"max3_step0", 5, 0, 3, {"3", "3", "3", "3", "3"}},
                      YLabelsCase{"max0_blank_then_zero", 5, 0, 0, {"", "", "", "", "0"}},
                      YLabelsCase{"max9_truncated_step2", 5, 0, 9, {"9", "7", "5", "3", "1"}},
                      YLabelsCase{"clamped_to_min", 3, 5, 6, {"6", "6", "6"}},
                      YLabelsCase{"one_row_no_step", 1, 0, 10, {"10"}}),
    [](const ::testing::TestParamInfo<YLabelsCase> &row) { return std::string(row.param.name); });

TEST_F(Chart, PlotAreaGridAndColumnTexts)
{
    ChartView &view = make(5, 4, 10, {});
    // The left edge is 20 of labels plus the margin of 10, and the width is 300 - 20 - 2 * 10. The
    // top, 18, is half of a 36 high label row, and the bottom, 18 + 152 = 170, lies one margin
    // above the weekday labels at 180.
    EXPECT_EQ(view.chartLayer()->frame(), QRectF(30, 18, 260, 152));
    EXPECT_EQ(view.xLabelsView()->frame(), QRectF(20, 180, 280, 20));
    EXPECT_EQ(texts(view.xLabelsView()), (QStringList{"c0", "c1", "c2", "c3"}));
    // Four columns share 280, so each is 70 wide; the position is relative to the label view, not
    // to the chart.
    EXPECT_DOUBLE_EQ(view.xLabelsView()->subviews()[1]->frame().left(), 70);
    // Five dashed lines from the top edge to the bottom edge.
    QList<double> heights;
    // No data has been loaded yet, so the grid lines are the only sublayers and the cast to
    // ShapeLayer holds. After reloadData() the gradient would come first.
    for (kit::Layer *layer : view.chartLayer()->sublayers()) {
        auto *line = static_cast<kit::ShapeLayer *>(layer);
        EXPECT_EQ(line->lineDashPattern(), (QList<double>{3, 2}));
        heights << line->path().boundingRect().top();
    }
    // Five lines leave four gaps, and 152 / 4 is 38.
    EXPECT_EQ(heights, (QList<double>{0, 38, 76, 114, 152}));
}

TEST_F(Chart, PointsSpanThePlotAreaFromTheBottomLineToMaxValue)
{
    ChartView &view = make(5, 5, 10, {0, 5, 10, 12, 7});
    view.reloadData();
    EXPECT_EQ(view.values(), (QList<int>{0, 5, 10, 12, 7}));
    // Five columns leave four gaps of 260 / 4 = 65. A height is 152 * (1 - value / max), so 7 of
    // 10 lands at 45.6. The value 12 exceeds the maximum and is not clamped: its point lies at
    // -30.4, above the plot area.
    const QList<QPointF> expected{{0, 152}, {65, 76}, {130, 0}, {195, 152 * (1 - 1.2)}, {260, 152 * 0.3}};
    ASSERT_EQ(view.valuePoints().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(view.valuePoints()[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(view.valuePoints()[i].y(), expected[i].y(), 1e-9) << i;
    }
}

TEST_F(Chart, DegenerateShapesNeedNoDivisionByZero)
{
    // maxValue 0: every point on the bottom line, whatever the values.
    ChartView &flat = make(5, 3, 0, {4, 0, 9});
    flat.reloadData();
    for (const QPointF &point : flat.valuePoints())
        EXPECT_EQ(point.y(), 152);
    // One column: the single point at x = 0.
    ChartView &single = make(5, 1, 10, {5});
    single.reloadData();
    ASSERT_EQ(single.valuePoints().size(), 1);
    // With one column there is no gap to divide the width by, so x stays 0; 5 of 10 is half of
    // 152.
    EXPECT_EQ(single.valuePoints()[0], QPointF(0, 76));
    EXPECT_TRUE(std::isfinite(single.valuesLinePath().boundingRect().width()));
    // One row: its line is the top edge.
    ChartView &oneRow = make(1, 3, 10, {1, 2, 3});
    oneRow.reloadData();
    for (const QPointF &point : oneRow.valuePoints())
        EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y()));
    // No rows and no columns: nothing to draw, nothing divided.
    ChartView &empty = make(0, 0, 10, {});
    // Reloading with nothing to show must leave both the points and the mask empty, not a closed
    // sliver along the bottom line.
    empty.reloadData();
    EXPECT_TRUE(empty.valuePoints().isEmpty());
    EXPECT_TRUE(empty.maskPath().isEmpty());
}

// The control point has the x of the midpoint and the y of the second argument, so the order of
// the arguments matters. The rows cover a descent, a climb and a level pair.
TEST_F(Chart, ControlPointsTakeTheHeightOfTheirTarget)
{
    struct Row { QPointF a, b, control; };
    const Row rows[] = {{{0, 0}, {10, 20}, {5, 20}}, {{0, 20}, {10, 0}, {5, 0}}, {{2, 7}, {4, 7}, {3, 7}}};
    for (const Row &row : rows)
        EXPECT_EQ(ChartView::getControlPointForPoint(row.a, row.b), row.control);
    EXPECT_EQ(ChartView::getMidPointBetweenPoint({0, 0}, {10, 20}), QPointF(5, 10));
}

TEST_F(Chart, CurvePassesThroughEveryPointWithoutOvershoot)
{
    // The heights fall, rise and then stay level, so a curve that overshoots at a turn would leave
    // the range 0 to 100 checked below.
    const QList<QPointF> points{{0, 100}, {50, 0}, {100, 60}, {150, 60}};
    const QPainterPath curve = ChartView::getQuadCurvePathForPoints(points);
    EXPECT_EQ(curve.currentPosition(), points.last());
    // Each pair is joined through its midpoint, and the curve stays within the values' heights.
    EXPECT_NEAR(curve.pointAtPercent(0).y(), 100, 1e-6);
    EXPECT_GE(curve.boundingRect().top(), -1e-6);
    EXPECT_LE(curve.boundingRect().bottom(), 100 + 1e-6);
    // QPainterPath stores a quadratic curve as a cubic one: a CurveToElement followed by two
    // CurveToDataElements, the second being the end point. The loop therefore keeps the start and
    // each data element not followed by another. The very last end point is left out by the bounds
    // check; currentPosition() has covered it above.
    QList<QPointF> ends;
    for (int i = 0; i < curve.elementCount(); ++i)
        if (curve.elementAt(i).type == QPainterPath::MoveToElement || (i + 1 < curve.elementCount() && curve.elementAt(i + 1).type != QPainterPath::CurveToDataElement && curve.elementAt(i).type == QPainterPath::CurveToDataElement))
            ends << QPointF(curve.elementAt(i).x, curve.elementAt(i).y);
    // The midpoint of (0, 100) and (50, 0); (75, 30) below is that of the next pair.
    EXPECT_TRUE(ends.contains(QPointF(25, 50)));
    EXPECT_TRUE(ends.contains(QPointF(50, 0)));
    EXPECT_TRUE(ends.contains(QPointF(75, 30)));
    // Same number of points, same structure: the flat curve can morph into the real one.
    QList<QPointF> flat = points;
    for (QPointF &point : flat)
        point.setY(152);
    EXPECT_EQ(ChartView::getQuadCurvePathForPoints(flat).elementCount(), curve.elementCount());
}

// The values 10, 0 and 5 put the points at (0, 0), (130, 152) and (260, 76). Since y grows
// downwards, "under the curve" means a larger y.
TEST_F(Chart, MaskClosesTheAreaUnderTheCurve)
{
    ChartView &view = make(5, 3, 10, {10, 0, 5});
    view.reloadData();
    const QPainterPath &mask = view.maskPath();
    EXPECT_TRUE(mask.contains(QPointF(10, 140)));    // under the curve
    EXPECT_TRUE(mask.contains(QPointF(250, 120)));   // under the last value (half height)
    EXPECT_FALSE(mask.contains(QPointF(250, 30)));   // above it
    EXPECT_FALSE(mask.contains(QPointF(130, 100)));  // above the 0 in the middle
    EXPECT_EQ(view.maskLayer()->path(), mask);
}

// The order of the sublayers is part of the contract: gradient, curve, five grid lines, then one
// dot per column. Reloading twice shows that layers and labels do not pile up.
TEST_F(Chart, LayersStackGradientLineGridDots)
{
    ChartView &view = make(5, 7, 10, {1, 2, 3, 4, 5, 6, 7});
    view.setTopColor(QColor(46, 92, 197));
    view.reloadData();
    view.reloadData(); // a second reload replaces everything
    const auto &layers = view.chartLayer()->sublayers();
    ASSERT_EQ(layers.size(), 1u + 1u + 5u + 7u);
    auto *gradient = dynamic_cast<kit::GradientLayer *>(layers[0]);
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->mask(), view.maskLayer());
    EXPECT_DOUBLE_EQ(gradient->opacity(), 0.25);
    EXPECT_EQ(gradient->colors(), (QList<QColor>{QColor(46, 92, 197), QColor(Qt::transparent)}));
    EXPECT_EQ(layers[1], view.valuesLineLayer());
    for (int i = 0; i < 7; ++i) {
        // Dots start at index 7 because one gradient, one curve and five grid lines come before
        // them; that this equals the number of columns is a coincidence.
        EXPECT_EQ(layers[7 + i], view.valueDotLayers()[i]);
        const QPointF point = view.valuePoints()[i];
        // Each dot is 4 x 4 and centred on its point, hence the offset of 2.
        EXPECT_EQ(view.valueDotLayers()[i]->frame(), QRectF(point.x() - 2, point.y() - 2, 4, 4));
    }
    EXPECT_EQ(texts(view.yLabelsView()).size(), 5);
}

// presentation() gives the animated state at the current virtual time, while the layer's own
// properties hold the set value. The two advances of 1.2 add up to the 2.4 s set in make().
TEST_F(Chart, LineRisesThenDotsPopAfterTheDuration)
{
    ChartView &view = make(5, 3, 10, {10, 0, 5});
    view.reloadData();
    clock.advance(0);
    kit::ShapeLayer *line = view.valuesLineLayer();
    EXPECT_NEAR(line->presentation().strokeEnd, 0, 1e-6);
    EXPECT_NEAR(line->presentation().path.boundingRect().top(), 152, 1e-6); // flat on the bottom
    EXPECT_NEAR(view.maskLayer()->presentation().opacity, 0, 1e-6);
    clock.advance(1.2);
    EXPECT_GT(line->presentation().strokeEnd, 0.5); // ease-out: past half at half time
    EXPECT_LT(line->presentation().strokeEnd, 1);
    // Read from the layer itself: the dots stay hidden until the rise has ended, rather than
    // fading in along with it.
    EXPECT_DOUBLE_EQ(view.valueDotLayers()[0]->opacity(), 0);

    clock.advance(1.2);
    EXPECT_FALSE(line->hasAnimations());
    EXPECT_EQ(line->presentation().path, view.valuesLinePath());
    for (kit::ShapeLayer *dot : view.valueDotLayers())
        EXPECT_DOUBLE_EQ(dot->opacity(), 1);
    // Halfway through the pop the horizontal scale lies strictly between 0 and 1; 0.6 s after the
    // rise nothing may be running any more.
    clock.advance(0.3);
    const double scale = view.valueDotLayers()[0]->presentation().transform.m11();
    EXPECT_GT(scale, 0);
    EXPECT_LT(scale, 1);
    clock.advance(0.3);
    EXPECT_FALSE(view.valueDotLayers()[0]->hasAnimations());
}

// The reload comes at 2.0 s. At 2.5 s the first rise would have ended at 2.4, so a leftover
// callback would show up here; the new rise ends at 2.0 + 2.4 = 4.4 s, exactly where the last
// advance arrives.
TEST_F(Chart, AReloadDuringTheRiseStartsOverWithHiddenDots)
{
    ChartView &view = make(5, 3, 10, {10, 0, 5});
    view.reloadData();
    clock.advance(2.0);
    view.reloadData();
    // The first reload's pop would have come now; the new dots wait for their own full rise.
    clock.advance(0.5);
    for (kit::ShapeLayer *dot : view.valueDotLayers())
        EXPECT_DOUBLE_EQ(dot->opacity(), 0);
    clock.advance(1.9);
    for (kit::ShapeLayer *dot : view.valueDotLayers())
        EXPECT_DOUBLE_EQ(dot->opacity(), 1);
}

// ---- The history section over the real user database.

class HistoryChart : public servertest::ServerTest
{
protected:
    // The base fixture is set up first and torn down last, so the profile is saved and made
    // current inside its lifetime. Language 2 is also the default of log(), which makes those rows
    // the ones the chart should count.
    void SetUp() override
    {
        ServerTest::SetUp();
        kit::Device::setCurrent(kit::Device::Class::Phone);
        Profile profile = Profile::profileWithLanguage(2);
        ASSERT_TRUE(profile.saveObject());
        UserManager::sharedManager().setCurrentProfile(profile);
    }
    void TearDown() override
    {
        kit::Device::setCurrent(kit::Device::Class::Phone);
        ServerTest::TearDown();
    }
    // Noon keeps a row well inside its calendar day, even when the clocks change by an hour. A
    // failed ASSERT leaves only this helper, not the calling test.
    static void log(const QDate &day, int score, int language = 2)
    {
        ScoreLog row = ScoreLog::scoreLogWithLanguage(language);
        row.setDate(QDateTime(day, QTime(12, 0)));
        row.setScore(score);
        ASSERT_TRUE(row.saveObject());
    }
    // Looks the names up through the same localisation as the chart, so the expectation does not
    // depend on the wording of one language.
    static QStringList weekdays(std::initializer_list<const char *> keys)
    {
        QStringList out;
        for (const char *key : keys)
            out << MultiLang::localizedStringForKey(QString::fromLatin1(key));
        return out;
    }
};

TEST_F(HistoryChart, SevenDaysEndingTodayOnAMondayWithOlderLogsIgnored)
{
    // The fixture's today is Monday 2026-03-02.
    const QDate today(2026, 3, 2);
    log(today.addDays(-8), 500); // among the seven latest rows, but too old to show
    log(today.addDays(-6), 30);
    log(today.addDays(-3), 12);
    log(today.addDays(-3), 5, 3); // another language
    log(today, 40);
    HistoryChartView history(QRectF(0, 0, 320, 200));
    // Slots run from six days ago to today, so a row from n days back lands at index 6 - n: 30 at
    // 0, 12 at 3 and 40 at 6. Counting the other language would make the middle value 17, and the
    // old 500 would also spoil the maximum below.
    EXPECT_EQ(history.scoreList(), (QList<int>{30, 0, 0, 12, 0, 0, 40}));
    EXPECT_EQ(history.chartView()->maxValue(), 40);
    EXPECT_EQ(history.daysList(), weekdays({"SCORE_DAY_TUESDAY", "SCORE_DAY_WEDNESDAY", "SCORE_DAY_THURSDAY", "SCORE_DAY_FRIDAY",
                                            "SCORE_DAY_SATURDAY", "SCORE_DAY_SUNDAY", "SCORE_DAY_MONDAY"}));
    // Index 7 is one past the last day: the section answers 0 and a null text instead of reading
    // beyond its lists.
    EXPECT_EQ(history.valueAtColumn(7), 0);
    EXPECT_TRUE(history.textForXLabelAtColumn(7).isNull());
    EXPECT_DOUBLE_EQ(history.getAnimationDuration(), 2.4);

    // Before the animation: grid, numbers and weekday names only.
    ChartView *chart = history.chartView();
    EXPECT_EQ(chart->chartLayer()->sublayers().size(), 5u);
    EXPECT_EQ(chart->xLabelsView()->subviews().size(), 7u);
    // The points are in place as soon as this returns; the clock need not advance for them.
    history.startAnimation();
    // Today's maximum is the rightmost point, on the top line at the plot area's right edge.
    EXPECT_EQ(chart->valuePoints().last(), QPointF(chart->chartWidth(), 0));
}

// The only row is ten days old, so the maximum is 0 and the heights must be found without dividing
// by it.
TEST_F(HistoryChart, NoPointsThisWeekLeavesEverythingOnTheBottomLine)
{
    log(QDate(2026, 2, 20), 90);
    HistoryChartView history(QRectF(0, 0, 320, 200));
    EXPECT_EQ(history.scoreList(), QList<int>(7, 0));
    EXPECT_EQ(history.chartView()->maxValue(), 0);
    history.startAnimation();
    for (const QPointF &point : history.chartView()->valuePoints())
        EXPECT_EQ(point.y(), history.chartView()->chartHeight());
}

TEST_F(HistoryChart, DaysAreCalendarDaysAcrossASummerTimeChange)
{
    // Summer time began in Berlin on Sunday 29 March; 00:30 on Monday is less than 48 hours after
    // 00:30 on Saturday, so counting back in 86,400 s steps would skip Sunday and repeat Saturday.
    TimeZoneScope device("Europe/Berlin");
    // "Today" comes from this clock, so it is set before the section is built.
    kit::Clock::shared().setVirtual(true, QDateTime(QDate(2026, 3, 30), QTime(0, 30), QTimeZone("Europe/Berlin")));
    // Today gets 7 and the day six days back gets 1, so the list reads 1 to 7 from oldest to
    // newest. A skipped or repeated day would break the sequence. Today's row is stamped noon,
    // later than the current 00:30, and must still count.
    for (int n = 0; n < 7; ++n)
        log(QDate(2026, 3, 30).addDays(-n), 7 - n);
    HistoryChartView history(QRectF(0, 0, 320, 200));
    EXPECT_EQ(history.scoreList(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(history.daysList().last(), MultiLang::localizedStringForKey(QStringLiteral("SCORE_DAY_MONDAY")));
}

class HistoryChartScreens : public HistoryChart, public ::testing::WithParamInterface<kit::Device::Class> {};

TEST_P(HistoryChartScreens, AfterItsAnimation)
{
    const kit::Device::Class device = GetParam();
    useAppResources();
    const QDate today(2026, 3, 2);
    const int scores[] = {20, 45, 0, 80, 60, 120, 95};
    for (int n = 0; n < 7; ++n)
        log(today.addDays(n - 6), scores[n]);
    kit::Window window(device);
    kit::Device::setCurrent(device);
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(20, 40, 90));
    window.setRootView(root);
    const QSizeF screen = kit::Device::screenSize(device);
    const double height = device == kit::Device::Class::Pad ? 400 : 200;
    auto *history = new HistoryChartView(QRectF(0, 100, screen.width(), height));
    root->addSubview(history);
    history->startAnimation();
    // Outlasts the 2.4 s rise and the 0.6 s allowed for the pop in the chart test above, so the
    // picture shows the finished state.
    clock_.advance(3.1);
    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("history-chart-") + kit::Device::name(device))));
    // The highest day's dot is drawn white at its point.
    ChartView *chart = history->chartView();
    // Index 5 holds 120, the highest score. Its point is relative to the plot area and has to be
    // converted before it can be looked up in the image.
    const QPointF top = chart->chartLayer()->convertPoint(chart->valuePoints()[5], nullptr);
    // The image has two pixels per point, hence the factor of 2.
    const QColor dot = image.pixelColor(int(top.x() * 2), int(top.y() * 2));
    // The background (20, 40, 90) has a grey value of about 40, so a threshold of 200 clearly
    // separates the dot from it while tolerating blended edges.
    EXPECT_GT(qGray(dot.rgb()), 200) << qPrintable(dot.name());
}

INSTANTIATE_TEST_SUITE_P(Devices, HistoryChartScreens,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
