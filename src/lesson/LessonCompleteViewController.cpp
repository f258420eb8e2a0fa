/*
 * Keeps the learner's score, level and thresholds as they were before the unit's points, and works
 * out from them how full the level bar is before and after. setPlusScore has to run before the
 * progress is asked for, since the getter reads the stored figures and not the live profile.
 * Loading the view styles the continue button and counts the unit as finished.
 */
#include "lesson/LessonCompleteViewController.h"

#include "progress/LearningUnitLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "store/UserDefaultsManager.h"
#include "toolkit/controls/ButtonKVXUtilities.h"

#include <algorithm>

LessonCompleteViewController::LessonCompleteViewController() = default;

LessonCompleteViewController::~LessonCompleteViewController()
{
    // The map may outlive the screen for a moment (its view goes later): it must not call back.
    if (wordsBrainMapView_)
        wordsBrainMapView_->setWordCloudViewDelegate(nullptr);
}

void LessonCompleteViewController::setPlusScore(int points)
{
    plusScore_ = points;
    UserManager &users = UserManager::sharedManager();
    // All read before the points change them.
    currentScore_ = users.getScore();
    currentLevel_ = users.getLevel();
    currentLevelScore_ = users.getCurrentLevelScore();
    nextLevelScore_ = users.getNextLevelScore();
    // A second call adds the points a second time.
    users.addScore(points);
}

float LessonCompleteViewController::getScoreProgressPercentForCurrentScore(bool forCurrent) const
{
    return scoreProgress(currentScore_, currentLevelScore_, nextLevelScore_, forCurrent ? 0 : plusScore_);
}

float LessonCompleteViewController::scoreProgress(int currentScore, int levelScore, int nextLevelScore, int plus)
{
    if (nextLevelScore == -1)
        return 1;
    int span = nextLevelScore - levelScore;
    if (span == 0)
        span = 1;
    // With score 130, level from 100 to 200 and 20 points, the bar goes from 30/100 = 0.3 to
    // 50/100 = 0.5; with 90 points 120/100 is cut to 1.
    const int gained = currentScore - levelScore + plus;
    return std::min(1.0f, float(gained) / float(span));
}

void LessonCompleteViewController::onContinueTap(kit::Button *) {}

void LessonCompleteViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    // A subclass that wants its button styled must make it before calling this version.
    if (buttonContinue_) {
        KVXUtilities::setContinueButtonStyle(buttonContinue_);
        KVXUtilities::setContinueButtonSize(buttonContinue_);
    }
    UserDefaultsManager::sharedManager().incrementIntegerForUserDefault(UserDefaultsManager::RatingCompletedUnits);
}

void LessonCompleteViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    TimeSpentManager::sharedTimeSpentManager().updateTimeSpentEstimate();
}
