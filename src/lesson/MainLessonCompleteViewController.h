#pragma once

#include "lesson/LessonCompleteViewController.h"
#include "vocabulary/WordCloudViewDelegate.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace kit {
class ImageView;
class ScrollView;
class View;
} // namespace kit
class BrainMapView;
class HistoryChartView;
class LDProgressView;
class LeaderboardTabViewController;
class ProgressLabelsView;
class StreakBubblesView;

// The result screen after a lesson, the first-run tutorial lesson or a vocabulary quiz. It opens
// zoomed into the brain map's word cloud, where the unit's new words fly in; once the learner has
// left the cloud it stores and sends the attempt and runs its sequence (stars, level bar, streak,
// counters, a scroll to the bottom, the history chart). Continue leads to the level-up screen, the
// category-complete screen or back to the screen that opened the flow. Main thread only.
class MainLessonCompleteViewController : public LessonCompleteViewController, public WordCloudViewDelegate
{
    Q_OBJECT
public:
    // The seconds between the steps of the result sequence, and from appearing to the words' flight.
    static constexpr double kStepDelay = 1.0;

    MainLessonCompleteViewController();
    ~MainLessonCompleteViewController() override;

    // 0 lesson, 1 the first-run tutorial lesson, 5 vocabulary.
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }

    // Sections, made when the view loads.
    kit::View *viewContent() const { return viewContent_; }
    kit::ScrollView *scrollView() const { return scrollView_; }
    kit::View *viewScrollViewContent() const { return viewScrollViewContent_; }
    LDProgressView *progressViewXP() const { return progressViewXP_; }
    StreakBubblesView *streakBubblesView() const { return streakBubblesView_; }
    kit::View *viewBrainMapWrapper() const { return viewBrainMapWrapper_; }
    ProgressLabelsView *progressLabelsView() const { return progressLabelsView_; }
    kit::View *viewHistoryChartWrapper() const { return viewHistoryChartWrapper_; }
    kit::View *viewLeaderboardWrapper() const { return viewLeaderboardWrapper_; }
    BrainMapView *wordsBrainMapView() const;
    HistoryChartView *historyChartView() const { return historyChartView_; }
    // Made only when online.
    LeaderboardTabViewController *leaderboardTabViewController() const { return leaderboardTabViewController_.get(); }
    // What the unit added to the learnt words: "wordIds", "areaIndex", "dotIndex",
    // "addedLearnedWordsCount", "addedLearnedPhrasesCount", "totalLearnedWordsCount",
    // "totalLearnedPhrasesCount".
    const QVariantMap &learnedTextResources() const { return learnedTextResources_; }
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    // First, second (the large middle one) and third star.
    QList<kit::ImageView *> starImageViews() const { return {imageFirstStar_, imageSecondStar_, imageThirdStar_}; }
    // Whether the result sequence has run (it runs once).
    bool resultSequenceStarted() const { return sequenceStarted_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The brain map's word cloud: the words have flown in, or the cloud was left.
    void wordButtonsEntranceAnimationDidFinish() override;
    // Fills and bounces the star when the unit's best stars reach it; else completion(false).
    void animateStar(kit::ImageView *star, std::function<void(bool)> completion);
    void onContinueTap(kit::Button *sender) override;

private:
    void buildViews();
    void loadLearnedTextResources();
    void addBrainMap();
    void addLeaderboard();
    void writeTexts();
    void storeAndSendAttempt();
    void startChain(const QPointF &bottom);
    void goHomeAfterTutorial();
    void leave(bool tellDelegate);
    bool isTutorial() const;

    int screenSource_ = 0;
    kit::View *viewContent_ = nullptr;
    kit::ScrollView *scrollView_ = nullptr;
    kit::View *viewScrollViewContent_ = nullptr;
    LDProgressView *progressViewXP_ = nullptr;
    StreakBubblesView *streakBubblesView_ = nullptr;
    kit::View *viewBrainMapWrapper_ = nullptr;
    ProgressLabelsView *progressLabelsView_ = nullptr;
    kit::View *viewHistoryChartWrapper_ = nullptr;
    kit::View *viewLeaderboardWrapper_ = nullptr;
    QList<kit::Label *> labelsFontRegular_;
    QPointer<BrainMapView> wordsBrainMapView_;
    HistoryChartView *historyChartView_ = nullptr;
    std::shared_ptr<LeaderboardTabViewController> leaderboardTabViewController_;
    QVariantMap learnedTextResources_;
    kit::ImageView *imageViewBackground_ = nullptr;
    kit::ImageView *imageFirstStar_ = nullptr;
    kit::ImageView *imageSecondStar_ = nullptr;
    kit::ImageView *imageThirdStar_ = nullptr;
    // The stars that fill, in order; empty for the tutorial lesson.
    QList<kit::ImageView *> starViews_;
    bool sequenceStarted_ = false;
};
