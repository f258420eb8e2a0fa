#include "home/CategoryLessonViewController.h"

#include "shell/PlaceholderView.h"

#include "kit/foundation/Device.h"

CategoryLessonViewController::CategoryLessonViewController() = default;
CategoryLessonViewController::~CategoryLessonViewController() = default;

void CategoryLessonViewController::loadView() { setView(new PlaceholderView(QRectF(QPointF(), kit::Device::screenSize()))); }

void CategoryLessonViewController::viewWillDismissWithState(qint32 /*state*/) {}
