/*
 * Shows a root view in a window fixed at the device's screen size, and paints the same view tree
 * either onto the widget or into an image at the device scale.
 */
#include "kit/Window.h"

#include "kit/View.h"

#include <QPainter>

namespace kit {

Window::Window(Device::Class deviceClass) : size_(Device::screenSize(deviceClass))
{
    setFixedSize(size_.toSize());
    setWindowTitle(QStringLiteral("Zentra"));
}

Window::~Window() = default;

void Window::setRootView(View *view)
{
    delete rootView_;
    rootView_ = view;
    if (view) {
        view->setParent(this);
        view->setFrame(QRectF(QPointF(), size_));
    }
    update();
}

QImage Window::renderImage() const
{
    const double scale = Device::scale();
    // A 320 by 480 point screen at scale 2 gives 640 by 960 pixels. The painter is scaled to
    // match, so views keep drawing in points.
    QImage image((size_ * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    if (rootView_)
        rootView_->render(painter);
    return image;
}

void Window::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::white);
    if (rootView_)
        rootView_->render(painter);
}

} // namespace kit
