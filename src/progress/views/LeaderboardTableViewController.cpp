#include "progress/views/LeaderboardTableViewController.h"

#include "kit/views/View.h"

LeaderboardTableViewController::LeaderboardTableViewController(int type, double)
    : type_(type)
{
}

LeaderboardTableViewController::~LeaderboardTableViewController() = default;

void LeaderboardTableViewController::setLeaderboardType(int type)
{
    leaderboardType_ = type;
}

void LeaderboardTableViewController::setIsLearningUnitCompleteStyle(bool style)
{
    isLearningUnitCompleteStyle_ = style;
}

void LeaderboardTableViewController::reloadTableData()
{
    leaderboardEntries_.reset();
    updateData();
}

LeaderboardFilter LeaderboardTableViewController::getCurrentLeaderboardFilter() const
{
    return LeaderboardFilter();
}

void LeaderboardTableViewController::buttonLeftTapped() {}
void LeaderboardTableViewController::buttonRightTapped() {}
void LeaderboardTableViewController::updateData() {}
void LeaderboardTableViewController::updateTexts() {}
void LeaderboardTableViewController::updateProgress() {}
void LeaderboardTableViewController::unloadViews() {}
