#pragma once

#include "progress/views/SectionViewAnimating.h"

#include "kit/foundation/Timer.h"
#include "kit/scrolling/ScrollView.h"

#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

// A strip of the learner's achievements, oldest on the left: a badge for every level reached (from
// the score log, each level once from the first up) and one for every category whose last lesson
// was completed in the current target language, with its round picture. It builds its badges when
// made and, once started, scrolls by itself to its right end, where the latest ones are, and stops.
// Main thread only.
class AchievementsBadgesView : public kit::ScrollView, public SectionViewAnimating
{
    Q_OBJECT
public:
    // Width and height of a badge; the picture or number sits this far inside it.
    static constexpr double kBadgeSize = 80;
    static constexpr double kInset = 15;

    struct Badge
    {
        QDateTime date;
        // A level badge has a level, a category badge a category.
        std::optional<int> level;
        std::optional<int> category;
    };

    explicit AchievementsBadgesView(const QRectF &frame);
    ~AchievementsBadgesView() override;

    // The badges from the stores, oldest first.
    static QList<Badge> getAchievements();
    const QList<Badge> &badges() const { return badges_; }

    // Starts the scroll to the right end, one step each 1/60 s (6 points on phones, 12 on a pad).
    void startAnimation() override;
    void onScrollViewAnimationTimerUpdate();
    bool isAnimating() const { return scrollViewAnimationTimer_ && scrollViewAnimationTimer_->isValid(); }

private:
    void loadView();

    QList<Badge> badges_;
    std::shared_ptr<kit::Timer> scrollViewAnimationTimer_;
};
