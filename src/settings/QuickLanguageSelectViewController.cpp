#include "settings/QuickLanguageSelectViewController.h"

#include "kit/foundation/Device.h"
#include "kit/views/View.h"

QuickLanguageSelectViewController::QuickLanguageSelectViewController() = default;
QuickLanguageSelectViewController::~QuickLanguageSelectViewController() = default;

void QuickLanguageSelectViewController::loadView()
{
    auto *view = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    view->setBackgroundColor(QColor(0, 0, 0, 150));
    setView(view);
}

void QuickLanguageSelectViewController::show()
{
    kit::View *v = view();
    kit::View::animateWithDuration(kFadeDuration, [v] { v->setAlpha(1); });
}

void QuickLanguageSelectViewController::hide()
{
    kit::View *v = view();
    kit::View::animateWithDuration(kFadeDuration, [v] { v->setAlpha(0); });
}
