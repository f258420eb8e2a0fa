// A layer that draws more than a plain rectangle keeps its picture while it only moves: it draws
// again when its drawing changes, shows exactly what a fresh draw shows once it comes to rest, and
// lets go of pictures it no longer shows.
#include "RenderScene.h"

#include "kit/render/LayerItem.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A view whose own drawing is a disc and a bar, counting how often it is drawn.
class DiscView : public kit::View
{
public:
    using kit::View::View;
    void draw(QPainter &painter, const QRectF &rect) override
    {
        ++draws;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(ink);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect.adjusted(4, 4, -4, -4));
        // Past the right edge when `reach` is set.
        painter.fillRect(QRectF(rect.right() - 12, rect.center().y() - 3, 10 + reach, 6), Qt::black);
    }
    void setInk(const QColor &colour)
    {
        ink = colour;
        setNeedsDisplay();
    }
    int draws = 0;
    QColor ink{200, 40, 90};
    double reach = 0;
};

kit::LayerItem &itemOf(kit::View &view) { return *static_cast<kit::LayerItem *>(view.layer()->graphicsItem()); }

class LayerStore : public Render
{
protected:
    DiscView *addDisc(const QRectF &frame)
    {
        auto *disc = new DiscView(frame);
        root->addSubview(disc);
        return disc;
    }
    // The whole tree drawn directly, without the scene and its stores.
    QImage directDraw() const { return root->renderImage(2); }
    // Moves by fractions of a device pixel, a frame each.
    void slide(kit::View &view, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            view.setFrame(view.frame().translated(1.37, 0.61));
            window.renderImage();
        }
    }
};

struct RestCase
{
    const char *name;
    std::function<void(DiscView &)> style;
};

class LayerStoreAtRest : public LayerStore, public ::testing::WithParamInterface<RestCase>
{
};

TEST_P(LayerStoreAtRest, AMovedLayerComesToRestDrawnAsAFreshDrawShowsIt)
{
    DiscView *disc = addDisc(QRectF(40.3, 60.7, 90, 70));
    GetParam().style(*disc);
    window.renderImage();
    slide(*disc, 9);
    // One frame after it stops, the layer stands exactly where it rests.
    window.renderImage();
    const QImage shown = window.renderImage().copy();
    EXPECT_EQ(screenPixelsApart(shown, directDraw()), 0);
    if (disc->clipsToBounds()) {
        const QPointF outside = disc->frame().topRight() + QPointF(4, disc->frame().height() / 2);
        EXPECT_EQ(shown.pixelColor((outside * 2).toPoint()), QColor(Qt::white)) << "drawn beyond a clipping view's bounds";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, LayerStoreAtRest,
    ::testing::Values(RestCase{"drawn", [](DiscView &) {}},
                      RestCase{"rounded_bordered", [](DiscView &v) {
                                   v.setBackgroundColor(QColor(240, 230, 120));
                                   v.layer()->setCornerRadius(14);
                                   v.layer()->setBorderWidth(2);
                                   v.layer()->setBorderColor(Qt::darkGreen);
                               }},
                      RestCase{"half_transparent", [](DiscView &v) {
                                   v.setBackgroundColor(QColor(120, 200, 240));
                                   v.setAlpha(0.5);
                               }},
                      RestCase{"clipping_drawing_inside", [](DiscView &v) { v.setClipsToBounds(true); }},
                      RestCase{"clipping_drawing_beyond", [](DiscView &v) {
                                   v.reach = 30;
                                   v.setClipsToBounds(true);
                               }},
                      RestCase{"picture_filling_beyond", [](DiscView &v) {
                                   QImage picture(40, 10, QImage::Format_ARGB32_Premultiplied);
                                   picture.fill(QColor(20, 120, 60));
                                   v.layer()->setContents(picture);
                                   v.layer()->setContentsGravity(kit::ContentsGravity::ResizeAspectFill);
                                   v.setClipsToBounds(true);
                               }}),
    [](const ::testing::TestParamInfo<RestCase> &row) { return std::string(row.param.name); });

TEST_F(LayerStore, AMovingLayerIsNotDrawnAgainAndAChangedOneIs)
{
    DiscView *disc = addDisc(QRectF(40, 60, 90, 70));
    window.renderImage();
    ASSERT_TRUE(itemOf(*disc).hasStore());
    const int drawn = disc->draws;
    slide(*disc, 12);
    // Drawn once where its motion begins (a single move lands exactly), then only placed.
    EXPECT_LE(disc->draws - drawn, 1) << "a move drew the layer again";

    disc->setInk(QColor(20, 160, 40));
    const QPointF centre = disc->frame().center() * 2;
    EXPECT_EQ(window.renderImage().pixelColor(centre.toPoint()), QColor(20, 160, 40));
    EXPECT_GT(disc->draws, drawn);
}

TEST_F(LayerStore, DrawingThatChangesEveryFrameIsDrawnDirectlyUntilItSettles)
{
    DiscView *disc = addDisc(QRectF(40, 60, 90, 70));
    window.renderImage();
    for (int i = 0; i < 4; ++i) {
        disc->setInk(QColor(10 * i, 100, 200));
        window.renderImage();
    }
    EXPECT_FALSE(itemOf(*disc).hasStore());
    // Just changed: moving draws it again each frame, as before stores.
    int drawn = disc->draws;
    slide(*disc, 3);
    EXPECT_GE(disc->draws - drawn, 3);
    // Settled: a store, and moves no longer draw it.
    slide(*disc, 12);
    EXPECT_TRUE(itemOf(*disc).hasStore());
    drawn = disc->draws;
    slide(*disc, 5);
    EXPECT_LE(disc->draws - drawn, 1);
    window.renderImage();
    EXPECT_EQ(screenPixelsApart(window.renderImage().copy(), directDraw()), 0);
}

TEST_F(LayerStore, StoresStayWithinTheirBudgetAndGoWhenTheirLayersAreNotShown)
{
    // Rounded cards twice the screen's height, more than the budget holds, each shown in turn.
    std::vector<kit::View *> cards;
    for (int i = 0; i < 16; ++i) {
        auto *card = new kit::View(QRectF(0, 0, root->bounds().width(), 2 * root->bounds().height()));
        card->setBackgroundColor(QColor(10 * i, 80, 160));
        card->layer()->setCornerRadius(20);
        card->setHidden(true);
        root->addSubview(card);
        cards.push_back(card);
    }
    for (kit::View *card : cards) {
        card->setHidden(false);
        window.renderImage();
        EXPECT_LE(kit::LayerItem::storeBytes(), kit::LayerItem::kStoreBudget);
        card->setHidden(true);
    }
    for (int frame = 0; frame < 200; ++frame)
        window.renderImage();
    EXPECT_EQ(kit::LayerItem::storeBytes(), 0);
}

// A screen presented over another (a lesson's next page fading in over the last) has the pictures
// of both drawn before its first frame: also those of the screen below that were drawn at another
// scale (it zoomed in) and not since.
TEST_F(LayerStore, AScreenShownOverAnotherHasThePicturesOfBothDrawnBeforeItsFirstFrame)
{
    DiscView *below = addDisc(QRectF(40.3, 60.7, 90, 70));
    below->setTransform(QTransform::fromScale(0.4, 0.4));
    for (int frame = 0; frame < 12; ++frame)
        window.renderImage();
    ASSERT_TRUE(itemOf(*below).hasStore());
    below->setTransform(QTransform());
    DiscView *entering = addDisc(QRectF(150, 200, 90, 70));

    kit::LayerItem::prepareStores(entering->layer()->graphicsItem(), 2);
    const int belowDrawn = below->draws;
    const QImage first = window.renderImage().copy();
    EXPECT_EQ(below->draws, belowDrawn) << "the screen below was drawn in the first frame";
    EXPECT_EQ(screenPixelsApart(first, directDraw()), 0);
}

// Frames come seldom while a screen stands (a lesson shown page by page): a store not drawn for two
// seconds of the app's clock goes at the next frame, however few frames came between.
TEST_F(LayerStore, AStoreNotDrawnForTwoSecondsGoesThoughFewFramesCame)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    auto *card = new kit::View(QRectF(20, 20, 200, 200));
    card->setBackgroundColor(QColor(30, 90, 160));
    card->layer()->setCornerRadius(20);
    root->addSubview(card);
    for (int frame = 0; frame < 3; ++frame)
        window.renderImage();
    ASSERT_GT(kit::LayerItem::storeBytes(), 0);

    card->setHidden(true);
    window.renderImage();
    clock.advance(1.5);
    window.renderImage();
    EXPECT_GT(kit::LayerItem::storeBytes(), 0) << "kept while it may show again soon";
    clock.advance(1.0);
    window.renderImage();
    EXPECT_EQ(kit::LayerItem::storeBytes(), 0);
}

} // namespace
