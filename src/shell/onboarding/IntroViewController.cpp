#include "shell/onboarding/IntroViewController.h"

#include "kit/physics/DynamicAnimator.h"
#include "kit/physics/DynamicBehaviors.h"

IntroViewController::IntroViewController(const QRectF &frame)
    : frame_(frame)
{
}

IntroViewController::~IntroViewController() = default;

void IntroViewController::loadView() { kit::ViewController::loadView(); }

void IntroViewController::viewDidAppear(bool animated) { kit::ViewController::viewDidAppear(animated); }

void IntroViewController::scrollViewWillBeginDragging(kit::ScrollView *) {}
void IntroViewController::scrollViewDidEndDecelerating(kit::ScrollView *) {}
void IntroViewController::scrollViewDidScroll(kit::ScrollView *) {}
