/*
 * Turns the last week's score logs into seven daily totals with weekday names and shows them in a
 * ChartView, acting as its data source. The constructor does this once through loadView(). The
 * chart calls back for the texts while it is built, and for values and texts when startAnimation()
 * reloads it, so a replay shows the same totals.
 */
#include "progress/views/HistoryChartView.h"

#include "progress/ScoreLog.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"

#include <algorithm>

namespace {

const char *const kDayKeys[] = {"SCORE_DAY_MONDAY",   "SCORE_DAY_TUESDAY", "SCORE_DAY_WEDNESDAY", "SCORE_DAY_THURSDAY",
                                "SCORE_DAY_FRIDAY",   "SCORE_DAY_SATURDAY", "SCORE_DAY_SUNDAY"};
constexpr int kChartDays = 7;

} // namespace

HistoryChartView::HistoryChartView(const QRectF &frame)
    : kit::View(frame)
    , userManager_(&UserManager::sharedManager())
{
    loadView();
}

void HistoryChartView::loadView()
{
    const QList<ScoreLog> logs = userManager_->getLastWeekScoreLogs();
    int maxValue = 0;
    // Counts down from six days ago to today, so that column 0 is the oldest day. Several logs of
    // one day add up, and a day without logs gets 0.
    for (int n = kChartDays - 1; n >= 0; --n) {
        const QString day = Util::getBeforeDate(n);
        int score = 0;
        for (const ScoreLog &log : logs)
            if (log.getDateString() == day)
                score += log.score();
        maxValue = std::max(maxValue, score);
        scoreList_ << score;
    }

    // Today is 1 (Monday) to 7 (Sunday); index t mod 7 is the day after today a week ago.
    const int today = Util::getTodayWeekDay();
    // On a Wednesday, today is 3: i = 0 picks index 3, Thursday, and i = 6 picks 9 mod 7 = 2,
    // Wednesday.
    for (int i = 0; i < kChartDays; ++i)
        daysList_ << MultiLang::localizedStringForKey(QString::fromLatin1(kDayKeys[(today + i) % kChartDays]));

    const QRectF b = bounds();
    chartView_ = new ChartView(QRectF(0, 0, b.width(), b.height()));
    chartView_->setDataSource(this);
    chartView_->setRowsCount(5);
    chartView_->setColumnsCount(kChartDays);
    chartView_->setMinValue(0);
    chartView_->setMaxValue(maxValue);
    const QColor blue = KVXUtilities::getLightBlueColor();
    QColor clearBlue = blue;
    // The same blue with alpha 0, so the gradient fades out without drifting towards another
    // colour.
    clearBlue.setAlphaF(0);
    chartView_->setTopColor(blue);
    chartView_->setBottomColor(clearBlue);
    chartView_->setAnimationDuration(2.4);
    chartView_->setAnimationTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseOut));
    const double labels = IOUtilitiesGlobals::getValueByDeviceForPhone(24);
    chartView_->setXLabelsHeight(labels);
    chartView_->setYLabelsWidth(labels);
    // Comes after the setters and after daysList_ is filled, since building already uses the sizes
    // and asks for the column texts.
    chartView_->build();
    addSubview(chartView_);
}

void HistoryChartView::startAnimation()
{
    chartView_->reloadData();
}

double HistoryChartView::getAnimationDuration() const
{
    return chartView_->animationDuration();
}

int HistoryChartView::valueAtColumn(int column)
{
    return column >= 0 && column < scoreList_.size() ? scoreList_.at(column) : 0;
}

QString HistoryChartView::textForXLabelAtColumn(int column)
{
    return column >= 0 && column < daysList_.size() ? daysList_.at(column) : QString();
}
