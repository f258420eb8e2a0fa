#pragma once

#include "lesson/LessonCompleteViewController.h"

#include <QList>
#include <QPointF>
#include <functional>
#include <memory>

namespace kit {
class ImageView;
} // namespace kit

// The result screen after a lesson, the first-run tutorial lesson or a vocabulary quiz. It opens
// zoomed into the brain map's word cloud, where the unit's new words fly in; once the learner has
// left the cloud it stores and sends the attempt and runs its sequence (stars, level bar, streak,
// counters, a scroll to the bottom, the history chart). Continue leads to the level-up screen, the
// category-complete screen or back to the screen that opened the flow. Main thread only.
class MainLessonCompleteViewController : public LessonCompleteViewController
{
    Q_OBJECT
public:
    MainLessonCompleteViewController();
    ~MainLessonCompleteViewController() override;

    // 0 lesson, 1 the first-run tutorial lesson, 5 vocabulary.
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }

    // First, second (the large middle one) and third star.
    QList<kit::ImageView *> starImageViews() const { return {imageFirstStar_, imageSecondStar_, imageThirdStar_}; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The brain map's word cloud: the words have flown in, or the cloud was left.
    void wordButtonsEntranceAnimationDidFinish() override;
    // Fills and bounces the star when the unit's best stars reach it; else completion(false).
    void animateStar(kit::ImageView *star, std::function<void(bool)> completion);
    void onContinueTap(kit::Button *sender) override;

private:
    void buildViews();
    void loadLearnedTextResources();
    void startChain(const QPointF &bottom);
    void goHomeAfterTutorial();
    void leave(bool tellDelegate);
    bool isTutorial() const;

    int screenSource_ = 0;
    kit::ImageView *imageFirstStar_ = nullptr;
    kit::ImageView *imageSecondStar_ = nullptr;
    kit::ImageView *imageThirdStar_ = nullptr;
    // The stars that fill, in order; empty for the tutorial lesson.
    QList<kit::ImageView *> starViews_;
};
