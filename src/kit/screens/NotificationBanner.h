#pragma once

#include "kit/views/View.h"

#include <functional>

namespace kit {

class Window;

// The in-app banner of a reminder that fires while the app runs: a rounded card across the top of
// the window with the app's name and the message. A tap runs its action and closes it; it closes
// by itself after `visibleSeconds` of clock time.
class NotificationBanner : public View
{
    Q_OBJECT
public:
    static constexpr double visibleSeconds = 4.0;

    NotificationBanner(const QString &title, const QString &message, std::function<void()> onTap);

    // Shows it on top of the window (the window owns it until it closes).
    void showIn(Window *window);
    void close();
    QString message() const { return message_; }

    void draw(QPainter &painter, const QRectF &rect) override;
    void touchesEnded(Touch &touch) override;

private:
    QString title_;
    QString message_;
    std::function<void()> onTap_;
    bool closed_ = false;
};

} // namespace kit
