#pragma once

#include "progress/views/SectionViewAnimating.h"

#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"

#include <QList>
#include <memory>
#include <vector>

class UserManager;

namespace kit {
class Label;
class Timer;
} // namespace kit

// The learning streak as a strip of numbered round bubbles: grey empty bubbles before the first
// day, one green bubble a day of the streak, grey bubbles of the coming days after it. Its
// animation scrolls to the current day on a 1/60 s timer, the bubbles shrinking and fading towards
// the edges, and pops the current day's bubble in. The learner cannot scroll it. Main thread.
class StreakBubblesView : public kit::ScrollView, public kit::ScrollViewDelegate, public SectionViewAnimating
{
public:
    explicit StreakBubblesView(const QRectF &frame = QRectF());
    ~StreakBubblesView() override;

    UserManager *userManager() const { return userManager_; }
    int visibleBubblesCount() const { return visibleBubblesCount_; }
    // Every bubble label in strip order, with the grey circle behind the current day's label just
    // before that label.
    const QList<kit::View *> &bubbleLabels() const { return bubbleLabels_; }
    // The current day's bubble, numbered with the streak; nullptr for a streak of 0.
    kit::Label *lastBubbleLabel() const { return lastBubbleLabel_; }
    bool isAnimating() const;

    // Builds the strip for the current streak with `count` bubbles visible at once.
    void buildWithBubblesCount(int count);
    void startAnimation() override;

    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    // Scales, shifts and fades every bubble but the current day's for the horizontal offset.
    void updateBubblesSizeAtOffset(double x);
    // One step of the scroll animation.
    void onScrollViewAnimationTimerUpdate();

private:
    void commonInit();
    void finishAnimation();

    UserManager *userManager_ = nullptr;
    int visibleBubblesCount_ = 0;
    QList<kit::View *> bubbleLabels_;
    QList<kit::View *> containers_;
    // Containers taken off the strip at the end; kept so their labels stay valid.
    std::vector<std::unique_ptr<kit::View>> removedContainers_;
    kit::Label *lastBubbleLabel_ = nullptr;
    std::shared_ptr<kit::Timer> scrollViewAnimationTimer_;
};
