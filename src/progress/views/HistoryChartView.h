#pragma once

#include "progress/views/ChartView.h"
#include "progress/views/SectionViewAnimating.h"

#include <QList>
#include <QStringList>

class UserManager;

// The learning-history section: points earned on each of the last seven calendar days in the
// current target language, under the weekday names. Reads its data once, at creation; the line,
// gradient and dots appear with startAnimation.
class HistoryChartView : public kit::View, public ChartViewDataSource, public SectionViewAnimating
{
    Q_OBJECT
public:
    explicit HistoryChartView(const QRectF &frame = QRectF());

    UserManager *userManager() const { return userManager_; }
    ChartView *chartView() const { return chartView_; }
    // From six days ago (first) to today (last).
    const QList<int> &scoreList() const { return scoreList_; }
    const QStringList &daysList() const { return daysList_; }

    void startAnimation() override;
    double getAnimationDuration() const;

    int valueAtColumn(int column) override;
    QString textForXLabelAtColumn(int column) override;

private:
    void loadView();

    UserManager *userManager_ = nullptr;
    ChartView *chartView_ = nullptr;
    QList<int> scoreList_;
    QStringList daysList_;
};
