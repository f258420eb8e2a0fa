/*
 * Sets the device class, lays out the views at sizes taken from it, shows them in a key window and
 * adds the overlay last. Tests then configure `overlay`, send gestures through `driver` or
 * straight to `window`, and advance `clock` so that delays and animations run. All of them work on
 * the same window, so the members depend on their declaration order.
 */
#pragma once

// A sample screen for the coach-mark tests: a title, a few buttons and a text, with one coach-mark
// overlay over everything, in a window of the current device class, on virtual time.
#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "shell/CoachMarkView.h"

#include <memory>

namespace standin {

struct CoachMarkScreen
{
    // The comma expression sets the current device class before the window is constructed from it;
    // the body can then read the matching screen size.
    explicit CoachMarkScreen(kit::Device::Class deviceClass) : window((kit::Device::setCurrent(deviceClass), deviceClass)), driver(window)
    {
        const QSizeF size = kit::Device::screenSize();
        const bool pad = deviceClass == kit::Device::Class::Pad;
        const double unit = pad ? 2 : 1;
        screen = new kit::View(QRectF(QPointF(), size));
        screen->setBackgroundColor(QColor(236, 242, 250));

        auto *title = new kit::Label(QRectF(20 * unit, 40 * unit, size.width() - 40 * unit, 40 * unit));
        title->setText(QStringLiteral("Lesson 3 · At the café"));
        title->setFont(QFont(QStringLiteral("HelveticaNeue"), int(22 * unit)));
        title->setTextColor(QColor(30, 50, 90));
        screen->addSubview(title);

        auto *text = new kit::Label(QRectF(20 * unit, 100 * unit, size.width() - 40 * unit, 60 * unit));
        text->setText(QStringLiteral("Choose the right translation of the sentence below."));
        text->setNumberOfLines(2);
        text->setTextColor(QColor(60, 70, 90));
        screen->addSubview(text);

        for (int i = 0; i < 3; ++i) {
            // The tops are 64 units apart: on a phone 190, 254 and 318, so 48-point buttons leave
            // gaps of 16. On a pad each number doubles.
            auto *option = new kit::Button(QRectF(30 * unit, (190 + i * 64) * unit, size.width() - 60 * unit, 48 * unit));
            option->setTitle(QStringList{"Un café, s'il vous plaît", "Bonjour !", "Merci beaucoup"}[i]);
            option->setTitleColor(Qt::white);
            option->setBackgroundColor(QColor(58, 132, 220));
            option->layer()->setCornerRadius(12 * unit);
            screen->addSubview(option);
            options.push_back(option);
        }
        // The control a hint explains: a small round button near the top right.
        target = new kit::Button(QRectF(size.width() - 70 * unit, 36 * unit, 48 * unit, 48 * unit));
        target->setTitle(QStringLiteral("Aa"));
        target->setTitleColor(Qt::white);
        target->setBackgroundColor(QColor(240, 130, 40));
        // Half of the 48-unit side, which makes the button a circle; the hole tests count on this
        // radius of 24 on a phone.
        target->layer()->setCornerRadius(24 * unit);
        screen->addSubview(target);
        // A wide control near the bottom, for slides and for text placed above.
        slider = new kit::Button(QRectF(30 * unit, size.height() - 90 * unit, size.width() - 60 * unit, 50 * unit));
        slider->setTitle(QStringLiteral("Slide to continue"));
        slider->setTitleColor(Qt::white);
        slider->setBackgroundColor(QColor(70, 170, 110));
        slider->layer()->setCornerRadius(8 * unit);
        screen->addSubview(slider);

        window.setRootView(screen);
        window.makeKeyAndVisible();
        overlay = CoachMarkView::view();
        // Added after the other views, so it lies over them. It also gets the superview without
        // which a show does nothing.
        screen->addSubview(overlay);
    }

    // Declared before the window and so constructed first and destroyed last: the window lives its
    // whole life on virtual time.
    kit::testing::VirtualClock clock;
    kit::Window window;
    kit::testing::Driver driver;
    kit::View *screen = nullptr;
    std::vector<kit::Button *> options;
    kit::Button *target = nullptr;
    kit::Button *slider = nullptr;
    CoachMarkView *overlay = nullptr;
};

} // namespace standin
