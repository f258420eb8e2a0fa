#pragma once

#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

// Pixels of the two pictures that differ by more than a rounding (kept pictures and a direct draw
// blend a picture's edges each their own way).
inline int screenPixelsApart(const QImage &shown, const QImage &direct)
{
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = direct.pixelColor(x, y);
            count += std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 || std::abs(a.blue() - b.blue()) > 2 ? 1 : 0;
        }
    return count;
}

// A window with a white root view; points are read back at the device scale.
class Render : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new kit::View;
        root->setBackgroundColor(Qt::white);
        window.setRootView(root);
    }
    QColor at(double x, double y) { return window.renderImage().pixelColor(int(x * 2), int(y * 2)); }
    kit::View *add(const QRectF &frame, const QColor &colour, kit::View *parent = nullptr)
    {
        auto *v = new kit::View(frame);
        v->setBackgroundColor(colour);
        (parent ? parent : root)->addSubview(v);
        return v;
    }

    kit::Window window{kit::Device::Class::Phone4};
    kit::View *root = nullptr;
};
