#pragma once

#include "kit/images/Image.h"
#include "kit/scrolling/TableViewCell.h"
#include "progress/LeaderboardEntry.h"

#include <QImage>
#include <QList>

class LeaderboardUser;
class LeaderboardUserProgress;
class ProfilePictureUser;

namespace kit {
class ImageView;
class Label;
} // namespace kit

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
    void setImageUserPicture(const kit::Image &image);
    void setImageCountryFlag(const kit::Image &image);
    void hideImageViewCountryFlag();
    void hideLearningLittleFlags();
    void setUserNameLabelNumberOfLines(int lines);
    // The flags of the player's languages, from the right, as many as fit.
    void setLittleFlagsFromProgresses(const QList<LeaderboardUserProgress> &progresses);

    // The rank, the number and the picture as shown.
    int index() const { return index_; }
    int userScore() const { return userScore_; }
    QString userName() const { return userName_; }
    QImage imageUserPicture() const { return imageUserPicture_.pixels(); }
    QImage imageCountryFlag() const { return imageCountryFlag_.pixels(); }

    // The row's views, for the list and for tests.
    kit::Label *labelIndex() const { return labelIndex_; }
    kit::ImageView *imageViewUserPicture() const { return imageViewUserPicture_; }
    kit::ImageView *imageViewUserCountryFlag() const { return imageViewUserCountryFlag_; }
    kit::Label *labelUserName() const { return labelUserName_; }
    kit::Label *labelUserScore() const { return labelUserScore_; }
    kit::View *viewLearningLittleFlags() const { return viewLearningLittleFlags_; }
    // Built once per row; the first is the rightmost.
    const QList<kit::ImageView *> &littleFlagImageViews() const { return littleFlagImageViews_; }

    // The row's height on this device.
    static double rowHeight();
    // The person fields of a stored player, as the picture loader and the profile request take them.
    static ProfilePictureUser personOfPlayer(const LeaderboardUser &player);

    void layoutSubviews() override;

private:
    void commonInit();
    void loadLittleFlags();
    void placePicture(double height);
    void placeLittleFlags();

    int type_ = 0;
    int leaderboardType_ = 0;
    LeaderboardEntry leaderboardEntry_;
    int index_ = 0;
    int userScore_ = 0;
    QString userName_;
    kit::Image imageUserPicture_;
    kit::Image imageCountryFlag_;
    // Counts picture loads, so a reused row ignores the late picture of its previous player.
    quint64 pictureRequest_ = 0;

    kit::Label *labelIndex_ = nullptr;
    kit::ImageView *imageViewUserPicture_ = nullptr;
    kit::ImageView *imageViewUserCountryFlag_ = nullptr;
    kit::Label *labelUserName_ = nullptr;
    kit::Label *labelUserScore_ = nullptr;
    kit::View *viewLearningLittleFlags_ = nullptr;
    QList<kit::ImageView *> littleFlagImageViews_;
    QList<kit::Label *> labelsFontRegular_;
};
