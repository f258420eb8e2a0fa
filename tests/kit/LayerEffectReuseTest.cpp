// A group drawn through its effect (shadow, group opacity) keeps its composed picture while it only
// moves by whole device pixels or fades, and is drawn from a picture composed upright while it turns;
// every frame at rest still equals a fresh draw of the same scene.
#include "RenderScene.h"

#include "kit/layers/ShapeLayer.h"
#include "kit/render/LayerEffect.h"
#include "kit/render/LayerItem.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// A card with a soft shadow and a child, half transparent, on a white screen.
struct Card
{
    QPointF origin{40, 60};
    double alpha = 0.6;
    QColor child{Qt::red};
};

kit::View *buildCard(kit::Window &window, const Card &card)
{
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    auto *view = new kit::View(QRectF(card.origin, QSizeF(120, 90)));
    view->setBackgroundColor(QColor(30, 90, 200));
    view->layer()->setCornerRadius(12);
    view->layer()->setShadowOpacity(0.8);
    view->layer()->setShadowRadius(4);
    view->layer()->setShadowOffset(QSizeF(3, 5));
    view->setAlpha(card.alpha);
    auto *child = new kit::View(QRectF(20, 20, 50, 30));
    child->setBackgroundColor(card.child);
    view->addSubview(child);
    root->addSubview(view);
    return view;
}

QImage freshDraw(const Card &card)
{
    kit::Window window(kit::Device::Class::Phone4);
    buildCard(window, card);
    return window.renderImage().copy();
}

// Pixels of the card and its shadow (at the device scale) that differ by more than a rounding.
int differingPixels(const QImage &drawn, const QImage &fresh, const Card &card)
{
    const QRect area = QRectF(card.origin * 2, QSizeF(120, 90) * 2).adjusted(-30, -30, 30, 30).toAlignedRect() & drawn.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = fresh.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 || std::abs(a.blue() - b.blue()) > 2)
                ++count;
        }
    return count;
}

int compositions(const kit::Window &window)
{
    int count = 0;
    for (QGraphicsItem *item : window.scene()->items())
        if (auto *effect = dynamic_cast<kit::LayerEffect *>(item->graphicsEffect()))
            count += effect->compositions();
    return count;
}

TEST(LayerEffectReuse, AMovedOrFadedGroupDrawsAsFreshAndComposesAgainOnlyWhenItMust)
{
    struct Step
    {
        const char *name;
        std::function<void(Card &, kit::View &)> change;
        std::optional<bool> composesAgain;
    };
    const std::vector<Step> steps = {
        {"moved by whole pixels", [](Card &c, kit::View &v) { c.origin += QPointF(35, -12.5); v.setFrame(QRectF(c.origin, v.frame().size())); }, false},
        {"faded", [](Card &c, kit::View &v) { c.alpha = 0.85; v.setAlpha(c.alpha); }, false},
        {"moved by a fraction of a pixel", [](Card &c, kit::View &v) { c.origin += QPointF(0.25, 0); v.setFrame(QRectF(c.origin, v.frame().size())); }, true},
        {"a subview changed", [](Card &c, kit::View &v) { c.child = Qt::green; v.subviews().front()->setBackgroundColor(c.child); }, true},
        {"moved by whole pixels, partly off the screen", [](Card &c, kit::View &v) { c.origin = QPointF(-60.25, 47.5); v.setFrame(QRectF(c.origin, v.frame().size())); }, false},
        // Whether the part that was off the screen was composed is Qt's matter; the pixels are ours.
        {"moved back onto the screen", [](Card &c, kit::View &v) { c.origin = QPointF(75.25, 47.5); v.setFrame(QRectF(c.origin, v.frame().size())); }, std::nullopt},
    };
    Card card;
    kit::Window window(kit::Device::Class::Phone4);
    kit::View *view = buildCard(window, card);
    ASSERT_EQ(differingPixels(window.renderImage(), freshDraw(card), card), 0);
    int before = compositions(window);
    ASSERT_GT(before, 0) << "the card is drawn through its effect";
    for (const Step &step : steps) {
        step.change(card, *view);
        EXPECT_EQ(differingPixels(window.renderImage(), freshDraw(card), card), 0) << step.name;
        const int now = compositions(window);
        if (step.composesAgain) {
            EXPECT_EQ(now > before, *step.composesAgain) << step.name;
        }
        before = now;
    }
}

TEST(WindowRenderTiming, TheWindowTimesEachFrameItDrawsAndCountsOnlyFramesWithChanges)
{
    kit::Window window(kit::Device::Class::Phone4);
    kit::View *card = buildCard(window, Card{});
    EXPECT_EQ(window.renderedFrames(), 0);
    window.renderImage();
    EXPECT_EQ(window.renderedFrames(), 1);
    EXPECT_GT(window.lastRenderMilliseconds(), 0.0) << "a whole screen drawn takes time";
    window.renderImage();
    EXPECT_EQ(window.renderedFrames(), 1) << "nothing changed: nothing drawn";
    card->setAlpha(0.3);
    window.renderImage();
    EXPECT_EQ(window.renderedFrames(), 2);
}

// A group on the screen at rest draws what the layer tree drawn directly shows, also after a
// change inside it and while its extent grows and shrinks; its picture is made before its first
// frame as a presented screen's is.
struct GroupRow
{
    const char *name;
    std::function<void(kit::View &group, kit::View &inner)> style;
    // A shadowed group whose sublayer grew beyond it and shrinks back still differs from the
    // direct draw in a strip where the grown part was (with or without kept pictures): left out.
    bool shrinksBack = true;
};

class LayerGroupAtRest : public Render, public ::testing::WithParamInterface<GroupRow>
{
protected:
    static int pixelsApart(const QImage &shown, const QImage &direct) { return screenPixelsApart(shown, direct); }
    QImage shown() { return window.renderImage().copy(); }
    QImage directDraw() const { return root->renderImage(2); }
};

TEST_P(LayerGroupAtRest, DrawsAsTheTreeDrawnDirectlyAndShowsChangesInside)
{
    // A card at a fraction of a point with a rounded, bordered tile (a store) and a plain one.
    kit::View *group = add(QRectF(30.5, 40.25, 200, 150), QColor(240, 220, 120));
    kit::View *tile = add(QRectF(20, 20, 70, 50), QColor(200, 40, 90), group);
    tile->layer()->setCornerRadius(10);
    tile->layer()->setBorderWidth(2);
    tile->layer()->setBorderColor(Qt::darkGreen);
    kit::View *inner = add(QRectF(110.25, 60, 60, 60), QColor(20, 120, 200), group);
    group->setAlpha(0.6);
    GetParam().style(*group, *inner);
    kit::LayerItem::prepareStores(group->layer()->graphicsItem(), 2);
    window.renderImage();
    EXPECT_EQ(pixelsApart(shown(), directDraw()), 0) << "at rest";

    const QPoint centre = (inner->convertPoint(inner->bounds().center(), nullptr) * 2).toPoint();
    const QColor before = window.renderImage().pixelColor(centre);
    inner->setBackgroundColor(QColor(30, 200, 60));
    const QImage changed = shown();
    EXPECT_NE(changed.pixelColor(centre), before) << "the change inside the group shows";
    EXPECT_EQ(pixelsApart(changed, directDraw()), 0) << "changed inside";

    // Reaching beyond the group's bounds and back: the group's extent grows and shrinks.
    inner->setFrame(inner->frame().adjusted(0, 0, 70, 45));
    EXPECT_EQ(pixelsApart(shown(), directDraw()), 0) << "grown";
    if (!GetParam().shrinksBack)
        return;
    inner->setFrame(inner->frame().adjusted(0, 0, -70, -45));
    EXPECT_EQ(pixelsApart(shown(), directDraw()), 0) << "shrunk back";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LayerGroupAtRest,
    ::testing::Values(GroupRow{"opacity", [](kit::View &, kit::View &) {}},
                      GroupRow{"partly_off_the_screen", [](kit::View &group, kit::View &) {
                                   group.setFrame(group.frame().translated(-90, 0));
                               }},
                      GroupRow{"nested_groups", [](kit::View &, kit::View &inner) {
                                   auto *dot = new kit::View(QRectF(10, 10, 20, 20));
                                   dot->setBackgroundColor(Qt::black);
                                   inner.addSubview(dot);
                                   inner.setAlpha(0.5);
                               }},
                      GroupRow{"shadow", [](kit::View &group, kit::View &) {
                                   group.layer()->setShadowOpacity(0.8);
                                   group.layer()->setShadowRadius(4);
                                   group.layer()->setShadowOffset(QSizeF(3, 5));
                               },
                               false},
                      GroupRow{"mask", [](kit::View &group, kit::View &) {
                                   auto *mask = new kit::ShapeLayer;
                                   mask->setFrame(QRectF(0, 0, 200, 150));
                                   QPainterPath path;
                                   path.addEllipse(QRectF(10, 5, 180, 140));
                                   mask->setPath(path);
                                   group.layer()->setMask(mask);
                               }}),
    [](const ::testing::TestParamInfo<GroupRow> &row) { return std::string(row.param.name); });

// Readying a group's picture for a fade (a screen presented) after it moved by whole pixels partly
// off the screen clears the kept pixels to a new size: the group is composed again, not drawn
// from the cleared picture.
TEST_F(LayerGroupAtRest, AGroupReadiedAfterMovingPartlyOffTheScreenStillShows)
{
    kit::View *group = add(QRectF(40, 40, 200, 150), QColor(240, 220, 120));
    add(QRectF(20, 20, 70, 50), QColor(200, 40, 90), group);
    group->setAlpha(0.6);
    window.renderImage();
    group->setFrame(group->frame().translated(-120, 0));
    kit::LayerItem::prepareStores(group->layer()->graphicsItem(), 2);
    EXPECT_EQ(pixelsApart(shown(), directDraw()), 0);
}

// A group that turns and grows frame after frame (a card turning in, by an animation or by a
// finger) is drawn from one picture of it composed upright while it turns, shows a change inside
// it at once, and where it stops draws what the layer tree drawn directly shows. A view with
// subviews and nothing else to group by is drawn as a group while it is turned (a pin leaning as
// the home screen pages), and as its layers again once it stands upright.
struct TurnRow
{
    const char *name;
    std::function<void(kit::View &card, kit::View &inner)> style;
    bool byAnimation = true;
    bool groupAtRest = true;
};

class TurningGroupRows : public Render, public ::testing::WithParamInterface<TurnRow>
{
protected:
    QImage shown() { return window.renderImage().copy(); }
    QImage directDraw() const { return root->renderImage(2); }
    kit::LayerEffect *effectOf(kit::View &view) { return dynamic_cast<kit::LayerEffect *>(view.layer()->graphicsItem()->graphicsEffect()); }
};

TEST_P(TurningGroupRows, ComposesOnceWhileTurningShowsChangesAndDrawsExactlyWhereItStops)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    kit::View *card = add(QRectF(70.5, 120.25, 180, 140), QColor(240, 220, 120));
    kit::View *tile = add(QRectF(20, 20, 70, 50), QColor(200, 40, 90), card);
    tile->layer()->setCornerRadius(10);
    tile->layer()->setBorderWidth(2);
    tile->layer()->setBorderColor(Qt::darkGreen);
    kit::View *inner = add(QRectF(110.25, 60, 50, 50), QColor(20, 120, 200), card);
    GetParam().style(*card, *inner);
    window.renderImage();
    if (GetParam().groupAtRest)
        ASSERT_NE(effectOf(*card), nullptr) << "the card is drawn as a group";
    else
        EXPECT_EQ(effectOf(*card), nullptr) << "an upright card with nothing to group by is drawn layer by layer";

    // Turning in from 40 degrees and half its size to where it stands, over 24 frames.
    const auto turn = [](double t) { return QTransform().rotate(40 * (1 - t)).scale(0.5 + 0.5 * t, 0.5 + 0.5 * t); };
    constexpr int kFrames = 24;
    if (GetParam().byAnimation) {
        card->setTransform(turn(0));
        kit::View::animateWithDuration(kFrames / 60.0, [card, &turn] { card->setTransform(turn(1)); });
    }
    const auto step = [&](int frame) {
        if (GetParam().byAnimation)
            clock.advance(1.0 / 60);
        else
            card->setTransform(turn(std::min(1.0, double(frame) / kFrames)));
        return shown();
    };
    step(0);
    step(1);
    // A view grouped only while turned becomes a group in its first turned frame and is seen
    // turning from the frame after.
    int first = 2;
    if (!GetParam().groupAtRest)
        step(first++);
    const int composedWhileStarting = compositions(window);
    for (int frame = first; frame < kFrames / 2; ++frame) {
        step(frame);
        ASSERT_NE(effectOf(*card), nullptr) << "frame " << frame;
        EXPECT_TRUE(effectOf(*card)->drawsUpright()) << "frame " << frame;
    }
    EXPECT_EQ(compositions(window), composedWhileStarting) << "composed again while only turning";

    // A change inside the group while it turns shows in the next frame.
    inner->setBackgroundColor(QColor(30, 200, 60));
    const QImage changed = step(kFrames / 2);
    // Where the inner view's centre is shown now (the animation's values, not where it ends).
    QPointF presented = inner->bounds().center();
    for (const kit::Layer *layer = inner->layer(); layer; layer = layer->superlayer())
        presented = layer->toSuperlayer(layer->presentation(), true).map(presented);
    const QPoint centre = (presented * 2).toPoint();
    const QColor direct = directDraw().pixelColor(centre);
    const QColor drawn = changed.pixelColor(centre);
    EXPECT_LE(std::abs(drawn.green() - direct.green()) + std::abs(drawn.red() - direct.red()), 6) << "the change inside shows while turning";

    for (int frame = kFrames / 2 + 1; frame <= kFrames + 2; ++frame)
        step(frame);
    // Where it stops it is composed as it stands, the frame after at the latest.
    window.renderImage();
    if (GetParam().groupAtRest)
        EXPECT_FALSE(effectOf(*card)->drawsUpright());
    else
        EXPECT_EQ(effectOf(*card), nullptr) << "upright again, drawn layer by layer";
    EXPECT_EQ(screenPixelsApart(shown(), directDraw()), 0) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, TurningGroupRows,
    ::testing::Values(TurnRow{"opacity", [](kit::View &card, kit::View &) { card.setAlpha(0.7); }},
                      TurnRow{"opacity_turned_by_hand", [](kit::View &card, kit::View &) { card.setAlpha(0.7); }, false},
                      TurnRow{"shadow", [](kit::View &card, kit::View &) {
                                  card.layer()->setShadowOpacity(0.8);
                                  card.layer()->setShadowRadius(4);
                                  card.layer()->setShadowOffset(QSizeF(3, 5));
                              }},
                      TurnRow{"mask_over_nested_groups", [](kit::View &card, kit::View &inner) {
                                  auto *mask = new kit::ShapeLayer;
                                  mask->setFrame(QRectF(0, 0, 180, 140));
                                  QPainterPath path;
                                  path.addRoundedRect(QRectF(0, 0, 180, 140), 16, 16);
                                  mask->setPath(path);
                                  card.layer()->setMask(mask);
                                  inner.layer()->setShadowOpacity(0.6);
                                  inner.layer()->setShadowRadius(3);
                                  auto *dot = new kit::View(QRectF(4, 4, 12, 12));
                                  dot->setBackgroundColor(Qt::black);
                                  inner.addSubview(dot);
                              }},
                      TurnRow{"shadow_turned_by_hand", [](kit::View &card, kit::View &) {
                                  card.layer()->setShadowOpacity(0.8);
                                  card.layer()->setShadowRadius(4);
                                  card.layer()->setShadowOffset(QSizeF(3, 5));
                              }, false},
                      TurnRow{"plain", [](kit::View &, kit::View &) {}, true, false},
                      TurnRow{"plain_clipping_turned_by_hand", [](kit::View &card, kit::View &) {
                                  card.layer()->setCornerRadius(20);
                                  card.setClipsToBounds(true);
                              }, false, false}),
    [](const ::testing::TestParamInfo<TurnRow> &row) { return std::string(row.param.name); });

} // namespace
