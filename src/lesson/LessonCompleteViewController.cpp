#include "lesson/LessonCompleteViewController.h"

#include "server/UserManager.h"

void LessonCompleteViewController::setPlusScore(int points)
{
    plusScore_ = points;
    UserManager &users = UserManager::sharedManager();
    currentScore_ = users.getScore();
    currentLevel_ = users.getLevel();
    currentLevelScore_ = users.getCurrentLevelScore();
    nextLevelScore_ = users.getNextLevelScore();
    users.addScore(points);
}
