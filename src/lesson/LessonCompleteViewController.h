#pragma once

#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"

#include <QDateTime>

// The base of the screens after a finished unit: the unit's stars and points, the learner's score
// and level before them, and the screen that opened the flow.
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
    int currentLevel() const { return currentLevel_; }
    int currentLevelScore() const { return currentLevelScore_; }
    // -1 at the highest level.
    int nextLevelScore() const { return nextLevelScore_; }
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedDelegate_; }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_ = delegate; }
    QDateTime periodicLessonDate() const { return periodicLessonDate_; }
    void setPeriodicLessonDate(const QDateTime &date) { periodicLessonDate_ = date; }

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
};

// The result screen after a lesson or a vocabulary quiz; 0 lesson, 1 the first-run tutorial, 5
// vocabulary.
class MainLessonCompleteViewController : public LessonCompleteViewController
{
    Q_OBJECT
public:
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }

private:
    int screenSource_ = 0;
};
