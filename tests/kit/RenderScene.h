#pragma once

#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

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
