/*
 * Drives the loading and updating hooks from the view's life cycle and compares languages,
 * difficulty, learning time and sync stamp with the values kept from the previous check. Before an
 * appearance the data hook runs first, then the change check; the animated pass follows once the
 * view is on screen.
 */
#include "shell/BaseViewController.h"

#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/views/View.h"

QString BaseViewController::getNibName() const
{
    return Util::getNibByDevice(QString::fromLatin1(metaObject()->className()));
}

void BaseViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    userManager_ = &UserManager::sharedManager();
    // Set before the load hooks run, so a hook can still switch either update off; a value set
    // before the view loads is overwritten here.
    updateDataOnAppear_ = true;
    updateViewsOnAppear_ = true;
    if (loadDataOnLoad_)
        loadData();
    if (loadViewsOnLoad_)
        loadViews();
}

void BaseViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    if (updateDataOnAppear_)
        updateData();
    if (updateViewsOnAppear_)
        updateViewsAnimated(false);
}

void BaseViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    if (updateViewsOnAppear_)
        updateViewsAnimated(true);
}

void BaseViewController::updateViewsAnimated(bool animated)
{
    // The pass after the appearance compares nothing, so the two changed flags keep their result
    // until the next check.
    if (animated)
        return;
    UserManager &manager = userManager_ ? *userManager_ : UserManager::sharedManager();
    const qint64 mother = MultiLang::getMotherLanguage();
    const qint64 target = MultiLang::getTargetLanguage();
    const int difficulty = manager.getDifficultyLevel();
    const float totalTime = TimeSpentManager::getTotalTimeSpent();
    const double lastSync = manager.lastUserDataSyncTimestamp();

    if (mother == lastMotherLanguage_) {
        isMotherLanguageChanged_ = false;
    } else {
        // The kept values start at 0, so the first check takes a non-zero language as changed and
        // fills the texts.
        lastMotherLanguage_ = mother;
        isMotherLanguageChanged_ = true;
        updateTexts();
    }
    if (target == lastTargetLanguage_) {
        isTargetLanguageChanged_ = false;
    } else {
        lastTargetLanguage_ = target;
        isTargetLanguageChanged_ = true;
        updateProgress();
    }
    // Each change refreshes at its own step: one check may call updateProgress up to four times.
    if (difficulty != lastDifficultyLevel_) {
        lastDifficultyLevel_ = difficulty;
        updateProgress();
    }
    if (totalTime != lastTotalTimeSpent_) {
        lastTotalTimeSpent_ = totalTime;
        updateProgress();
    }
    if (lastSync != lastUserDataSyncTimestamp_) {
        lastUserDataSyncTimestamp_ = lastSync;
        updateProgress();
    }
}
