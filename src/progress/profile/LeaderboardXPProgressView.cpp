/*
 * Wraps a circular progress label in a round, transparent view that shows a level number with an
 * arc around it. The static progressFraction turns a score and two thresholds into a fill from 0
 * to 1 and touches no view; the caller hands its result to setProgress, which passes it on
 * unchanged. Text, font and animation calls all go to the one label created in the constructor.
 */
#include "progress/profile/LeaderboardXPProgressView.h"

#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/CircularProgressLabel.h"
#include "kit/layers/Layer.h"

#include <algorithm>

LeaderboardXPProgressView::LeaderboardXPProgressView(const QRectF &frame)
    : kit::View(frame)
{
    IOUtilities::setRounded(this);
    setBackgroundColor(Qt::transparent);
    progress_ = new kit::CircularProgressLabel(bounds());
    progress_->setTrackWidth(2);
    progress_->setTrackColor(QColor(0, 0, 0, 51));
    progress_->setProgressWidth(2);
    progress_->setProgressColor(Qt::white);
    progress_->setTextColor(Qt::white);
    progress_->setTextAlignment(kit::TextAlignment::Center);
    progress_->setFont(KVXUtilities::regularFontWithSize(16));
    progress_->setTimingFunction(kit::TimingFunction::quadraticEaseInEaseOut());
    addSubview(progress_);
}

double LeaderboardXPProgressView::progressFraction(int score, int currentLevelScore, int nextLevelScore)
{
    // A learner without a level yet has no threshold (-1): the way to level 1 starts at 0 points,
    // so no points is an empty ring rather than a full one.
    const double current = std::max(currentLevelScore, 0);
    const double done = double(score) - current;
    const double span = double(nextLevelScore) - current;
    // Score 150 between 100 and 200 gives 50 / 100 = 0.5. A next level of -1 makes the span
    // negative, so 700 over 500 yields 200 / -501, which the clamp turns into 0.
    const double fraction = (done == 0 || span == 0) ? 0 : done / span;
    return std::clamp(fraction, 0.0, 1.0);
}

void LeaderboardXPProgressView::setLevelText(const QString &text)
{
    levelText_ = text;
    progress_->setText(text);
}

void LeaderboardXPProgressView::setProgress(double progress, double duration, double delay)
{
    progress_->setProgressAnimated(progress, duration, delay);
}

void LeaderboardXPProgressView::setTextSize(double size)
{
    progress_->setFont(KVXUtilities::regularFontWithSize(size));
}

void LeaderboardXPProgressView::layoutSubviews()
{
    // The rounding has to follow the new size, so it is applied again on each layout.
    IOUtilities::setRounded(this);
    progress_->setFrame(bounds());
}
