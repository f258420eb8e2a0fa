#pragma once

// What a picture of a screen with the on-screen keyboard up must show of the keys: every key cap
// inside the keyboard and clear of the others, every label drawn inside its cap about its middle,
// and nothing dark drawn between the caps.

#include "kit/text/Keyboard.h"
#include "kit/text/KeyboardView.h"
#include "kit/views/Window.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace keyboardpicture {

// The pixels of a rectangle in window points.
inline QRect pixelsOf(const QRectF &points, double scale)
{
    return QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect();
}

// The bounding box of what is drawn on the cap in a colour far from the cap's own (its label or
// icon), inside the rounding of its corners; null when nothing is.
inline QRect inkOnCap(const QImage &screen, const QRect &cap)
{
    // Beside the top-left rounding, above any label: the cap's own colour.
    const int fill = qGray(screen.pixel(cap.left() + cap.width() / 8 + 2, cap.top() + 3));
    constexpr int kInside = 8;
    QRect ink;
    for (int y = cap.top() + kInside; y <= cap.bottom() - kInside; ++y)
        for (int x = cap.left() + kInside; x <= cap.right() - kInside; ++x)
            if (std::abs(qGray(screen.pixel(x, y)) - fill) > 80)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// `screen` is the window's picture at the window's scale, taken while the keyboard is up.
inline void expectKeysDrawnWell(const QImage &screen)
{
    kit::KeyboardView *keys = kit::Keyboard::shared().view();
    ASSERT_NE(keys, nullptr) << "the keyboard is up";
    const double scale = kit::Window::scale();
    const QRectF keyboard = kit::Keyboard::shared().frame();
    const std::vector<kit::KeyboardView::Cap> caps = keys->caps();
    ASSERT_GE(caps.size(), 10u);
    std::vector<QRectF> frames;
    for (const auto &cap : caps)
        frames.push_back(keys->convertRect(cap.frame, nullptr));
    for (size_t i = 0; i < caps.size(); ++i) {
        const QString name = caps[i].name;
        EXPECT_TRUE(keyboard.contains(frames[i])) << "cut off: " << qPrintable(name);
        for (size_t j = i + 1; j < caps.size(); ++j)
            EXPECT_FALSE(frames[i].intersects(frames[j])) << qPrintable(name) << " overlaps " << qPrintable(caps[j].name);
        if (caps[i].label.isEmpty() && name != QLatin1String("shift") && name != QLatin1String("delete") && name != QLatin1String("globe"))
            continue;
        const QRect cap = pixelsOf(frames[i], scale);
        const QRect ink = inkOnCap(screen, cap);
        ASSERT_FALSE(ink.isNull()) << "nothing drawn on " << qPrintable(name);
        // Centred across; down too where the label is a word or a letter (punctuation sits on the
        // line or above it).
        EXPECT_LE(std::abs(ink.center().x() - cap.center().x()), cap.width() * 0.12 + 2) << "off centre: " << qPrintable(name);
        const bool letters = std::any_of(caps[i].label.begin(), caps[i].label.end(), [](QChar c) { return c.isLetter(); });
        if (letters || caps[i].label.isEmpty()) {
            EXPECT_LE(std::abs(ink.center().y() - cap.center().y()), cap.height() * 0.2 + 2) << "off centre: " << qPrintable(name);
        }
    }
    // Labels stay on their caps: nothing dark lies between them.
    const QRect area = pixelsOf(keyboard, scale) & screen.rect();
    int stray = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(screen.pixel(x, y)) >= 90)
                continue;
            const QPointF point = QPointF(x + 0.5, y + 0.5) / scale;
            if (std::none_of(frames.begin(), frames.end(), [&](const QRectF &f) { return f.adjusted(-1, -1, 1, 1).contains(point); }))
                ++stray;
        }
    EXPECT_EQ(stray, 0) << "dark pixels between the key caps";
}

} // namespace keyboardpicture
