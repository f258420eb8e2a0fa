#pragma once

#include "kit/views/View.h"

#include <QString>

namespace kit {
class CircularProgressLabel;
}

// A ring around a level number: how far a player has come from the level reached towards the
// next one. Main thread only.
class LeaderboardXPProgressView : public kit::View
{
    Q_OBJECT
public:
    explicit LeaderboardXPProgressView(const QRectF &frame = QRectF());

    // The ring's fill for a score between the threshold of the level reached and the next one:
    // 0 on a threshold or when there is no next level (-1), at most 1. Without a level yet (no
    // threshold, -1) the way starts at 0 points.
    static double progressFraction(int score, int currentLevelScore, int nextLevelScore);

    kit::CircularProgressLabel *progress() const { return progress_; }
    QString levelText() const { return levelText_; }
    void setLevelText(const QString &text);
    // Animates the ring to `progress` (0 to 1) over `duration` seconds after `delay` seconds.
    void setProgress(double progress, double duration, double delay);
    // The centre text's size in the app's regular font.
    void setTextSize(double size);

    // The ring stays round and filled by its label when the view is resized.
    void layoutSubviews() override;

private:
    kit::CircularProgressLabel *progress_ = nullptr;
    QString levelText_;
};
