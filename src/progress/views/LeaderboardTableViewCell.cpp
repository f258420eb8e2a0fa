#include "progress/views/LeaderboardTableViewCell.h"

#include "progress/LeaderboardUser.h"

LeaderboardTableViewCell::LeaderboardTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
}

LeaderboardTableViewCell::~LeaderboardTableViewCell() = default;

void LeaderboardTableViewCell::setType(int type)
{
    type_ = type;
}

void LeaderboardTableViewCell::setLeaderboardType(int type)
{
    leaderboardType_ = type;
}

void LeaderboardTableViewCell::setLeaderboardEntry(const LeaderboardEntry &entry)
{
    leaderboardEntry_ = entry;
}

void LeaderboardTableViewCell::setIndex(int) {}
void LeaderboardTableViewCell::setUserScore(int) {}
void LeaderboardTableViewCell::setImageUserPicture(const QImage &) {}
void LeaderboardTableViewCell::setImageCountryFlag(const QImage &) {}
void LeaderboardTableViewCell::hideImageViewCountryFlag() {}
void LeaderboardTableViewCell::hideLearningLittleFlags() {}
void LeaderboardTableViewCell::setUserNameLabelNumberOfLines(int) {}
void LeaderboardTableViewCell::setLittleFlagsFromProgresses(const QList<LeaderboardUserProgress> &) {}
double LeaderboardTableViewCell::rowHeight() { return 60; }
void LeaderboardTableViewCell::layoutSubviews() { kit::TableViewCell::layoutSubviews(); }
