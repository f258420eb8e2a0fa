#pragma once

#include "kit/Device.h"

#include <QImage>
#include <QWidget>

namespace kit {

class View;

// The app's one window: the screen of the emulated device, in points, drawn at the device scale.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(Device::Class deviceClass = Device::current());
    ~Window() override;

    // The window owns its root view.
    void setRootView(View *view);
    View *rootView() const { return rootView_; }

    // The whole screen drawn at the device scale, without a display.
    QImage renderImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    View *rootView_ = nullptr;
    QSizeF size_;
};

} // namespace kit
