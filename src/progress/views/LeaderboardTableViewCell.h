#pragma once

#include "kit/scrolling/TableViewCell.h"
#include "progress/LeaderboardEntry.h"

#include <QImage>
#include <QList>

class LeaderboardUserProgress;

// One ranked row of a leaderboard: rank, picture, country flag, name, score or streak with its
// caption, and the small flags of the languages the player learns. Main thread only.
class LeaderboardTableViewCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    explicit LeaderboardTableViewCell(const QString &reuseIdentifier = QString());
    ~LeaderboardTableViewCell() override;

    // 0 player row, 1 country row, 2 the learner's own row.
    int type() const { return type_; }
    void setType(int type);
    // 0 points, 1 streak: the score's caption.
    int leaderboardType() const { return leaderboardType_; }
    void setLeaderboardType(int type);
    const LeaderboardEntry &leaderboardEntry() const { return leaderboardEntry_; }
    // Fills the row from the entry (and its stored player or country); marks the learner's own row.
    void setLeaderboardEntry(const LeaderboardEntry &entry);
    void setIndex(int index);
    void setUserScore(int score);
    void setImageUserPicture(const QImage &image);
    void setImageCountryFlag(const QImage &image);
    void hideImageViewCountryFlag();
    void hideLearningLittleFlags();
    void setUserNameLabelNumberOfLines(int lines);
    // The flags of the player's languages, from the right, as many as fit.
    void setLittleFlagsFromProgresses(const QList<LeaderboardUserProgress> &progresses);

private:
    int type_ = 0;
    int leaderboardType_ = 0;
    LeaderboardEntry leaderboardEntry_;
};
