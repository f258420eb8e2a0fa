#include "periodic/PeriodicLessonViewController.h"

#include "shell/HomeScreen.h"

#include "kit/foundation/Device.h"
#include "kit/views/View.h"

PeriodicLessonViewController::PeriodicLessonViewController() = default;
PeriodicLessonViewController::~PeriodicLessonViewController() = default;

void PeriodicLessonViewController::loadView()
{
    auto *view = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    view->setBackgroundColor(QColor(0, 0, 0, 150));
    setView(view);
}

void PeriodicLessonViewController::changeToTab(int tab) { selectedTab_ = tab == 1 ? 1 : 0; }

void PeriodicLessonViewController::showCoachMark() {}
