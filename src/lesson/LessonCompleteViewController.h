#pragma once

#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"
#include "vocabulary/WordCloudViewDelegate.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace kit
class BrainMapView;
class HistoryChartView;
class LDProgressView;
class LeaderboardTabViewController;
class LearningUnitLog;
class ProgressLabelsView;
class StreakBubblesView;

// The base of the screens after a finished unit: the unit's stars and points, the learner's score
// and level before them, and the screen that opened the flow. Every finished unit passes through
// its load: the rating prompt's counter of finished units goes up. The unit's result (points,
// attempt) is stored when the unit ends, before the screen shows; the screen only shows it and
// sends the attempt. The lesson and periodic-lesson result screens share their sections (level bar,
// streak, brain map, progress rings, history chart, leaderboard when online), the way they are
// set up and the one-step-a-second sequence that plays them, all kept here; the brain map tells
// them through WordCloudViewDelegate when its words have flown in and when its cloud was left.
class LessonCompleteViewController : public SuperViewController, public WordCloudViewDelegate
{
    Q_OBJECT
public:
    // The seconds between the steps of the result sequence, and from appearing to the words' flight.
    static constexpr double kStepDelay = 1.0;

    LessonCompleteViewController();
    ~LessonCompleteViewController() override;

    int stars() const { return stars_; }
    void setStars(int stars) { stars_ = stars; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    int plusScore() const { return plusScore_; }
    // Adds the unit's points to the current profile, reading score, level and thresholds first.
    virtual void setPlusScore(int points);
    // The running attempt gets the unit's stars and score (set them first), is marked done and
    // finished and saved; the screen keeps it to send it. The lesson engine calls it at the unit's
    // end, in the transaction that stores the points and the completion. The attempt stays the
    // running one until the result sequence starts, so the time counted until then still goes to
    // it. False without a running attempt or when it could not be saved.
    bool storeAttempt();
    int currentScore() const { return currentScore_; }
    void setCurrentScore(int score) { currentScore_ = score; }
    int currentLevel() const { return currentLevel_; }
    void setCurrentLevel(int level) { currentLevel_ = level; }
    int currentLevelScore() const { return currentLevelScore_; }
    void setCurrentLevelScore(int score) { currentLevelScore_ = score; }
    // -1 at the highest level.
    int nextLevelScore() const { return nextLevelScore_; }
    void setNextLevelScore(int score) { nextLevelScore_ = score; }
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedDelegate_; }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_ = delegate; }
    QDateTime periodicLessonDate() const { return periodicLessonDate_; }
    void setPeriodicLessonDate(const QDateTime &date) { periodicLessonDate_ = date; }

    // The way from the current level's threshold to the next one, before the unit's points
    // (`forCurrent`) or after them: 1 without a next level, a span of 0 counted as 1, at most 1.
    // Not clamped below: a score under the level's threshold gives a negative value.
    float getScoreProgressPercentForCurrentScore(bool forCurrent) const;
    // The same rule on given figures, with `plus` points added to the current score.
    static float scoreProgress(int currentScore, int levelScore, int nextLevelScore, int plus);

    // The subclasses' way on; nothing here.
    virtual void onContinueTap(kit::Button *sender);

    kit::Button *buttonContinue() const { return buttonContinue_; }
    kit::Label *lblTitle() const { return lblTitle_; }
    kit::Label *lblScore() const { return lblScore_; }
    kit::Label *lblXpTitle() const { return lblXpTitle_; }
    kit::Label *lblStreak() const { return lblStreak_; }

    // Sections of the result screens, made when their view loads; null before and on screens
    // without them.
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
    // Whether the result sequence has run (it runs once).
    bool resultSequenceStarted() const { return sequenceStarted_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

protected:
    // The measures of the result screens on the current device class, in points.
    struct ResultLayout
    {
        double title;     // the title row's top and height
        double titleFont;
        double starTop;   // where the rows under the title begin
        double starGap;   // centre to centre of the lesson's stars
        double scoreFont;
        double captionFont;
        double bar;       // the level bar's height
        double side;      // inset of the level bar
        double streak;    // the streak bubbles' height and the width of one bubble
        double brain;     // the brain map's height
        double chart;     // the history chart's height
        double leaderboard;
        double gap;       // between sections
        double bottom;    // room under the scroll view for the continue button
    };
    static ResultLayout resultLayout();
    // Adds rows to the scroll content from `y` on, across `width`; returns the y under them.
    using SectionRows = std::function<double(kit::View *content, double y, double width)>;
    // Builds background, content, scroll view, continue button and the sections top to bottom:
    // title, `header` rows, points, level bar, streak, `middle` rows, brain map, progress rings,
    // history chart, leaderboard. Continue calls onContinueTap.
    void buildResultViews(const SectionRows &header, const SectionRows &middle);
    // The sections' starting state: the level bar before the points, three streak bubbles, the brain
    // map zoomed into the unit's dot (words from learnedTextResources, which must be set first),
    // the rings at zero, the leaderboard (or, offline, its room taken out) and the history chart.
    void setUpResultSections(int brainMapScreenSource);
    // The unit's words fly into the word cloud a step after appearing.
    void startWordButtonsAnimationLater();
    // Title from `titleKey`, the points and the captions, shrinking to fit.
    void writeResultTexts(const QString &titleKey);
    // Whether the sequence may start now: the brain map tells when its words have flown in and
    // again when its cloud is left; the sequence starts once, outside the cloud. When it may, the
    // words' entrance is over, time counting stops and the stored attempt is no longer the running
    // one (the lesson engine has no current attempt afterwards).
    bool takeResultSequenceStart();
    // Sends the attempt stored at the unit's end (once); the leaderboard reloads once it has gone
    // (at once when there is none: the unit sent its own).
    void sendStoredAttempt();
    // Sends a saved attempt; the leaderboard reloads once it has gone. A saved attempt that was
    // never sent goes with the sync.
    void sendAttempt(const std::shared_ptr<LearningUnitLog> &log);
    // The rings take the unit's time, words and phrases as their deltas.
    void showProgressDeltas();
    // Runs `steps` one kStepDelay apart, the first after `firstDelay` (at once for 0); owned by
    // the screen's view, so none runs once it is gone.
    void runResultSteps(double firstDelay, QList<std::function<void()>> steps);
    // The shared steps of the sequence.
    void fillXpBar();
    void startStreakBubbles();
    void animateProgressRings();
    void scrollToBottom(const QPointF &bottom);
    // The chart draws; the content takes touches once it has.
    void startHistoryChartThenTouches();
    // The level-up screen over this one when the unit's points reached the next level (announced
    // once, as LevelUp::reachedLevel rules); false when not.
    bool presentLevelUpIfReached(int screenSource);

    int stars_ = 0;
    int score_ = 0;
    int plusScore_ = 0;
    int currentScore_ = 0;
    int currentLevel_ = 0;
    int currentLevelScore_ = 0;
    int nextLevelScore_ = -1;
    PresentedViewControllerDelegate *presentedDelegate_ = nullptr;
    QDateTime periodicLessonDate_;
    // The attempt storeAttempt stored, until it is sent.
    std::shared_ptr<LearningUnitLog> storedAttempt_;
    // Made by the subclasses' views; the base styles the button when it is there.
    kit::Button *buttonContinue_ = nullptr;
    kit::Label *lblTitle_ = nullptr;
    kit::Label *lblScore_ = nullptr;
    kit::Label *lblXpTitle_ = nullptr;
    kit::Label *lblStreak_ = nullptr;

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
    bool sequenceStarted_ = false;

private:
    void addBrainMap(int screenSource);
    void addLeaderboard();
};
