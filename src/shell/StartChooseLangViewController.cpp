#include "shell/StartChooseLangViewController.h"

#include "shell/PlaceholderView.h"

#include "kit/foundation/Device.h"

StartChooseLangViewController::StartChooseLangViewController() = default;

void StartChooseLangViewController::loadView()
{
    setView(new PlaceholderView(QRectF(QPointF(), kit::Device::screenSize())));
}
