#include "shell/onboarding/IntroViewController.h"

#include "kit/physics/DynamicAnimator.h"
#include "kit/physics/DynamicBehaviors.h"

// The word pages (0 and 1): bubbles of the course's words above a head, then through a funnel.

void IntroViewController::buildWordPages() {}
void IntroViewController::loadWords() {}
void IntroViewController::addPhysicsToWords() {}
void IntroViewController::pushRandomWord() {}
void IntroViewController::pushItem(kit::View *, int, int) {}
void IntroViewController::collisionBeganContact(kit::View *, const QString &, const QPointF &) {}
void IntroViewController::scrollWordPages(double) {}
void IntroViewController::wordPageOneSettled() {}
void IntroViewController::wordPagesLeft() {}

const QList<QPointer<WordBubbleLabel>> &IntroViewController::wordBubbles()
{
    static QList<QPointer<WordBubbleLabel>> bubbles;
    return bubbles;
}
