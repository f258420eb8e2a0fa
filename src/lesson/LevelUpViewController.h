#pragma once

#include "shell/SuperViewController.h"

class PresentedViewControllerDelegate;

// Congratulates the learner on a new level after a finished unit, offers sharing, and on Continue
// opens the category's complete screen or closes the lesson flow. Main thread only.
class LevelUpViewController : public SuperViewController
{
    Q_OBJECT
public:
    // The level announced.
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    // The unit that led here: 0 lesson, 2 daily lesson, 3 weekly lesson, 5 vocabulary.
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }
    // Not owned: the screen that opened the lesson flow.
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedDelegate_; }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_ = delegate; }

private:
    int level_ = 0;
    int screenSource_ = 0;
    PresentedViewControllerDelegate *presentedDelegate_ = nullptr;
};
