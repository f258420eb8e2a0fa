#pragma once

#include "kit/scrolling/TableViewCell.h"

#include <QList>

class LeaderboardUserProgress;

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

// One language of a player's scores screen: the language's app icon and name, the player's
// points and level in it, and a button to the app's store page. Main thread only.
class LeaderboardUserScoreCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    explicit LeaderboardUserScoreCell(const QString &reuseIdentifier = QString());
    ~LeaderboardUserScoreCell() override;

    // The row's height on this device.
    static double rowHeight();

    void setLeaderboardUserProgress(const LeaderboardUserProgress &progress);

    kit::ImageView *imageViewFlag() const { return imageViewFlag_; }
    kit::Label *labelLanguageName() const { return labelLanguageName_; }
    kit::Label *labelScore() const { return labelScore_; }
    kit::Label *labelLevel() const { return labelLevel_; }
    kit::Button *buttonDownload() const { return buttonDownload_; }

private:
    void onDownloadTap();

    kit::ImageView *imageViewFlag_ = nullptr;
    kit::Label *labelLanguageName_ = nullptr;
    kit::Label *labelScore_ = nullptr;
    kit::Label *labelLevel_ = nullptr;
    kit::Button *buttonDownload_ = nullptr;
    QList<kit::Label *> labels_;
};
