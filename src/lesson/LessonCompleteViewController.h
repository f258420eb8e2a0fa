#pragma once

#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"

#include <QDateTime>

namespace kit {
class Button;
class Label;
} // namespace kit

// The base of the screens after a finished unit: the unit's stars and points, the learner's score
// and level before them, and the screen that opened the flow. Every finished unit passes through
// its load: the rating prompt's counter of finished units goes up and the running attempt is
// marked done.
class LessonCompleteViewController : public SuperViewController
{
    Q_OBJECT
public:
    int stars() const { return stars_; }
    void setStars(int stars) { stars_ = stars; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    int plusScore() const { return plusScore_; }
    // Adds the unit's points to the current profile, reading score, level and thresholds first.
    virtual void setPlusScore(int points);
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

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    int stars_ = 0;
    int score_ = 0;
    int plusScore_ = 0;
    int currentScore_ = 0;
    int currentLevel_ = 0;
    int currentLevelScore_ = 0;
    int nextLevelScore_ = -1;
    PresentedViewControllerDelegate *presentedDelegate_ = nullptr;
    QDateTime periodicLessonDate_;
    // Made by the subclasses' views; the base styles the button when it is there.
    kit::Button *buttonContinue_ = nullptr;
    kit::Label *lblTitle_ = nullptr;
    kit::Label *lblScore_ = nullptr;
    kit::Label *lblXpTitle_ = nullptr;
    kit::Label *lblStreak_ = nullptr;
};
