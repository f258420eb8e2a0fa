// The window's own white background is drawn only where no screen covers it: a screen that fills
// the window with an opaque colour spares the fill, and wherever a screen leaves any of the window
// uncovered, even a fraction of a pixel at its edge, the white shows there as before.
#include "RenderScene.h"

#include "kit/layers/ShapeLayer.h"
#include "kit/render/LayerItem.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The layer tree drawn directly, over the window's white.
QImage directOnWhite(const kit::Window &window)
{
    QImage image = window.view()->renderImage(2);
    QImage white(image.size(), QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, image);
    return white;
}

struct CoverRow
{
    const char *name;
    // Styles the screen, a view filling the window in an opaque red, under `holder`.
    std::function<void(kit::View &holder, kit::View &screen)> style;
    bool covered;
};

class WindowBackgroundCover : public ::testing::TestWithParam<CoverRow>
{
};

TEST_P(WindowBackgroundCover, TheBackgroundIsSparedOnlyWhereAnOpaqueScreenFillsTheWindow)
{
    kit::Window window(kit::Device::Class::Phone4);
    auto *root = new kit::View;
    window.setRootView(root);
    const QRectF all = root->bounds();
    auto *holder = new kit::View(all);
    root->addSubview(holder);
    auto *screen = new kit::View(all);
    screen->setBackgroundColor(QColor(200, 30, 30));
    holder->addSubview(screen);
    GetParam().style(*holder, *screen);
    window.renderImage();

    EXPECT_EQ(kit::LayerItem::coveredOpaquely(*window.view()->layer(), all), GetParam().covered);
    // What shows is the same either way: the screen's red, or white beyond it.
    EXPECT_EQ(screenPixelsApart(window.renderImage(), directOnWhite(window)), 0) << "differs from the tree drawn directly";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowBackgroundCover,
    ::testing::Values(CoverRow{"opaque", [](kit::View &, kit::View &) {}, true},
                      CoverRow{"nearly_opaque", [](kit::View &, kit::View &s) { s.setBackgroundColor(QColor(200, 30, 30, 254)); }, false},
                      CoverRow{"rounded", [](kit::View &, kit::View &s) { s.layer()->setCornerRadius(8); }, false},
                      CoverRow{"hidden", [](kit::View &, kit::View &s) { s.setHidden(true); }, false},
                      CoverRow{"faded", [](kit::View &, kit::View &s) { s.setAlpha(0.99); }, false},
                      CoverRow{"in_a_faded_holder", [](kit::View &h, kit::View &) { h.setAlpha(0.5); }, false},
                      CoverRow{"a_fraction_of_a_point_aside",
                               [](kit::View &, kit::View &s) { s.setFrame(s.frame().translated(0.25, 0)); }, false},
                      CoverRow{"turned", [](kit::View &, kit::View &s) { s.setTransform(QTransform().rotate(0.5)); }, false},
                      CoverRow{"clipped_by_a_smaller_holder",
                               [](kit::View &h, kit::View &) {
                                   h.setFrame(h.frame().adjusted(0, 0, 0, -1));
                                   h.setClipsToBounds(true);
                               },
                               false},
                      CoverRow{"in_a_larger_clipping_holder",
                               [](kit::View &h, kit::View &s) {
                                   h.setFrame(h.frame().adjusted(-10, -10, 10, 10));
                                   h.setClipsToBounds(true);
                                   s.setFrame(s.frame().translated(10, 10));
                               },
                               true},
                      CoverRow{"masked",
                               [](kit::View &, kit::View &s) {
                                   auto *mask = new kit::ShapeLayer;
                                   mask->setFrame(s.bounds());
                                   QPainterPath path;
                                   path.addEllipse(s.bounds());
                                   mask->setPath(path);
                                   s.layer()->setMask(mask);
                               },
                               false}),
    [](const ::testing::TestParamInfo<CoverRow> &row) { return std::string(row.param.name); });

// A screen sliding over the window by fractions of a point: the edge it uncovers shows white in
// every frame, never what an earlier frame drew there.
TEST(WindowBackground, AScreenSlidingAsideUncoversWhiteNotAnEarlierFrame)
{
    kit::Window window(kit::Device::Class::Phone4);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *screen = new kit::View(root->bounds());
    screen->setBackgroundColor(QColor(20, 52, 78));
    root->addSubview(screen);
    window.renderImage();
    for (int frame = 1; frame <= 12; ++frame) {
        screen->setFrame(root->bounds().translated(frame * 3.37, 0));
        const QImage shown = window.renderImage().copy();
        EXPECT_EQ(screenPixelsApart(shown, directOnWhite(window)), 0) << "frame " << frame;
        EXPECT_EQ(shown.pixelColor(1, 300), QColor(Qt::white)) << "frame " << frame;
    }
}

} // namespace
