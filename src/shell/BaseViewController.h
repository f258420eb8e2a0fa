#pragma once

#include "kit/screens/ViewController.h"

class UserManager;

// Base of nearly every screen: a fixed order of loading and updating hooks, and a check before
// each appearance of what changed elsewhere since the screen last looked (mother and target
// language, difficulty, total learning time, last sync), which calls updateTexts / updateProgress.
// Draws nothing itself.
class BaseViewController : public kit::ViewController
{
    Q_OBJECT
public:
    BaseViewController() = default;

    // The screen's nib name through the device rule ("_ipad" on a pad), from the class name.
    QString getNibName() const;

    // Hooks, empty here. loadData / loadViews run once when the view loads (when asked for);
    // updateData and updateViewsAnimated(false) before each appearance, updateViewsAnimated(true)
    // after it. Overrides of updateViewsAnimated call the base first: it runs the change check.
    virtual void loadData() {}
    virtual void loadViews() {}
    virtual void updateData() {}
    virtual void updateViewsAnimated(bool animated);
    virtual void updateTexts() {}
    virtual void updateProgress() {}
    // Never called by the base: owners call it before dismissing.
    virtual void unloadViews() {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    bool loadDataOnLoad() const { return loadDataOnLoad_; }
    void setLoadDataOnLoad(bool value) { loadDataOnLoad_ = value; }
    bool loadViewsOnLoad() const { return loadViewsOnLoad_; }
    void setLoadViewsOnLoad(bool value) { loadViewsOnLoad_ = value; }
    bool updateDataOnAppear() const { return updateDataOnAppear_; }
    void setUpdateDataOnAppear(bool value) { updateDataOnAppear_ = value; }
    bool updateViewsOnAppear() const { return updateViewsOnAppear_; }
    void setUpdateViewsOnAppear(bool value) { updateViewsOnAppear_ = value; }
    bool isMotherLanguageChanged() const { return isMotherLanguageChanged_; }
    void setIsMotherLanguageChanged(bool value) { isMotherLanguageChanged_ = value; }
    bool isTargetLanguageChanged() const { return isTargetLanguageChanged_; }
    void setIsTargetLanguageChanged(bool value) { isTargetLanguageChanged_ = value; }
    qint64 lastMotherLanguage() const { return lastMotherLanguage_; }
    void setLastMotherLanguage(qint64 value) { lastMotherLanguage_ = value; }
    qint64 lastTargetLanguage() const { return lastTargetLanguage_; }
    void setLastTargetLanguage(qint64 value) { lastTargetLanguage_ = value; }
    int lastDifficultyLevel() const { return lastDifficultyLevel_; }
    void setLastDifficultyLevel(int value) { lastDifficultyLevel_ = value; }
    float lastTotalTimeSpent() const { return lastTotalTimeSpent_; }
    void setLastTotalTimeSpent(float value) { lastTotalTimeSpent_ = value; }
    double lastUserDataSyncTimestamp() const { return lastUserDataSyncTimestamp_; }
    void setLastUserDataSyncTimestamp(double value) { lastUserDataSyncTimestamp_ = value; }
    // The shared user manager, set when the view loads.
    UserManager *userManager() const { return userManager_; }
    void setUserManager(UserManager *manager) { userManager_ = manager; }

private:
    bool loadDataOnLoad_ = false;
    bool loadViewsOnLoad_ = false;
    bool updateDataOnAppear_ = false;
    bool updateViewsOnAppear_ = false;
    bool isMotherLanguageChanged_ = false;
    bool isTargetLanguageChanged_ = false;
    qint64 lastMotherLanguage_ = 0;
    qint64 lastTargetLanguage_ = 0;
    int lastDifficultyLevel_ = 0;
    float lastTotalTimeSpent_ = 0;
    double lastUserDataSyncTimestamp_ = 0;
    UserManager *userManager_ = nullptr;
};
