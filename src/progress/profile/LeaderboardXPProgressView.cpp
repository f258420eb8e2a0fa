#include "progress/profile/LeaderboardXPProgressView.h"

LeaderboardXPProgressView::LeaderboardXPProgressView(const QRectF &frame)
    : kit::View(frame)
{
}

double LeaderboardXPProgressView::progressFraction(int, int, int)
{
    return 0;
}

void LeaderboardXPProgressView::setLevelText(const QString &text)
{
    levelText_ = text;
}

void LeaderboardXPProgressView::setProgress(double, double, double) {}

void LeaderboardXPProgressView::setTextSize(double) {}
