#pragma once

#include "progress/LeaderboardUser.h"
#include "shell/SuperViewController.h"

#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"

#include <QList>

namespace kit {
class Button;
class ImageView;
class Label;
class TableView;
} // namespace kit

// A player's scores per language, full screen: picture, name and one row per language the player
// learns, each leading to the app's store page. No flow of the app presents it. Main thread only.
class LeaderboardUserViewController : public SuperViewController, public kit::TableViewDataSource, public kit::TableViewDelegate
{
    Q_OBJECT
public:
    LeaderboardUserViewController();
    ~LeaderboardUserViewController() override;

    // Set before the view loads.
    const LeaderboardUser &leaderboardUser() const { return leaderboardUser_; }
    void setLeaderboardUser(const LeaderboardUser &user) { leaderboardUser_ = user; }

    kit::Label *labelTitle() const { return labelTitle_; }
    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::Label *labelName() const { return labelName_; }
    kit::Label *labelLearningText() const { return labelLearningText_; }
    kit::TableView *tableViewProgresses() const { return tableViewProgresses_; }
    kit::Button *buttonClose() const { return buttonClose_; }

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRowsInSection(kit::TableView *tableView, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;

    void onCloseTap();

private:
    LeaderboardUser leaderboardUser_;
    kit::Label *labelTitle_ = nullptr;
    kit::ImageView *imageViewProfilePicture_ = nullptr;
    kit::Label *labelName_ = nullptr;
    kit::Label *labelLearningText_ = nullptr;
    kit::TableView *tableViewProgresses_ = nullptr;
    kit::Button *buttonClose_ = nullptr;
    QList<kit::Label *> labels_;
};
