#pragma once

class QObject;

namespace kit {
class View;
}

// Told by a TutorialView as its steps end. Only tutorialIsOver must be answered.
class TutorialDelegate
{
public:
    virtual ~TutorialDelegate() = default;
    // The last step has ended; the overlay is about to leave the screen.
    virtual void tutorialIsOver() = 0;
    // The step that showed `view` has ended.
    virtual void nextStep(kit::View *view) { (void)view; }
    // Asked of the screens' own demonstrations; the overlay never sends these two.
    virtual void popConjugationDemo(QObject *sender) { (void)sender; }
    virtual void popTranslationDemo(QObject *sender) { (void)sender; }
};
