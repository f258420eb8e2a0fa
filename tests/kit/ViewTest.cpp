// The view tree: geometry from the layer, conversions, hit testing, order, layout and the seam the
// animation engine uses.
#include "kit/layers/Layer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewGeometry, FrameBoundsAndCenterFollowTheLayer)
{
    kit::View view(QRectF(10, 20, 100, 50));
    // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
    EXPECT_EQ(view.center(), QPointF(60, 45));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));
    view.setTransform(QTransform::fromScale(2, 2));
    // Doubled about the centre (60, 45), the view is 200 by 100, so its corner lies at 60 - 100
    // and 45 - 50. The bounds are in the view's own coordinates and do not change.
    EXPECT_EQ(view.frame(), QRectF(-40, -5, 200, 100)); // scaled about the centre
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));
    view.setTransform(QTransform());
    view.setBounds(QRectF(0, 0, 40, 30));
    // A new size keeps the centre, so the origin moves: 60 - 20 = 40 and 45 - 15 = 30.
    EXPECT_EQ(view.frame(), QRectF(40, 30, 40, 30)); // the centre stays
}

TEST(ViewGeometry, LayerWithTopLeftAnchorIsPlacedByItsCorner)
{
    kit::Layer layer;
    layer.setAnchorPoint(QPointF(0, 0));
    layer.setPosition(QPointF(10, 10));
    layer.setBounds(QRectF(0, 0, 20, 20));
    // With the anchor at (0, 0) the position is the top left corner; with an anchor in the middle
    // the frame would start at (0, 0).
    EXPECT_EQ(layer.frame(), QRectF(10, 10, 20, 20));
}

TEST(ViewGeometry, ConvertsBetweenViewsThroughTransformsAndBoundsOrigin)
{
    kit::Window window;
    auto *root = new kit::View;
    window.setRootView(root);
    auto *scroller = new kit::View(QRectF(0, 100, 200, 200));
    scroller->setBounds(QRectF(0, 50, 200, 200)); // scrolled down by 50
    root->addSubview(scroller);
    auto *item = new kit::View(QRectF(10, 60, 20, 20));
    scroller->addSubview(item);
    auto *rotated = new kit::View(QRectF(100, 300, 40, 40));
    rotated->setTransform(QTransform().rotate(90));
    root->addSubview(rotated);

    // A null view stands for window coordinates. The item sits at y 60 in content scrolled by 50,
    // inside a view placed at 100: 60 - 50 + 100 = 110.
    EXPECT_EQ(item->convertPoint(QPointF(0, 0), nullptr), QPointF(10, 110));
    EXPECT_EQ(item->convertPoint(QPointF(5, 5), root), QPointF(15, 115));
    EXPECT_EQ(root->convertPoint(QPointF(15, 115), item), QPointF(5, 5));
    EXPECT_EQ(item->convertPointFrom(QPointF(15, 115), nullptr), QPointF(5, 5));
    // (0, 0) of the rotated square lands on its top right corner in the window.
    const QPointF corner = rotated->convertPoint(QPointF(0, 0), nullptr);
    // The centre is (120, 320) and the corner lies at (-20, -20) from it. A turn of 90 degrees
    // makes that (20, -20), which gives (140, 300). The tolerance is for rounding in the rotation.
    EXPECT_NEAR(corner.x(), 140, 1e-9);
    EXPECT_NEAR(corner.y(), 300, 1e-9);
    EXPECT_EQ(item->convertRect(item->bounds(), rotated).size().toSize(), QSize(20, 20));
}

// A view that only takes touches inside a circle.
class RoundButton : public kit::View
{
public:
    using kit::View::View;
    // Measures from the centre of the bounds, so the point must be in the view's own coordinates.
    // The corners of the square fall outside the circle, and touches there go to what lies behind.
    bool pointInside(const QPointF &p) const override { return QLineF(p, bounds().center()).length() <= bounds().width() / 2; }
};

struct HitCase
{
    const char *name;
    QPointF point;      // window coordinates
    const char *expect; // object name of the hit view
};

// Builds one tree for each row of the table. Later subviews lie in front of earlier ones, and each
// case has its own area, so one rule decides each hit.
class HitTest : public ::testing::TestWithParam<HitCase>
{
protected:
    void SetUp() override
    {
        root = named(new kit::View, "root");
        window.setRootView(root);
        named(add(root, QRectF(0, 0, 100, 100)), "back");
        named(add(root, QRectF(50, 50, 100, 100)), "front");
        named(add(root, QRectF(200, 0, 100, 100)), "hidden")->setHidden(true);
        // Not fully transparent, so the case shows that a very low alpha also takes a view out of
        // hit testing.
        named(add(root, QRectF(200, 100, 100, 100)), "transparent")->setAlpha(0.005);
        kit::View *off = named(add(root, QRectF(200, 200, 100, 100)), "disabled");
        off->setUserInteractionEnabled(false);
        // Enabled itself and placed at window (210, 210), so only its disabled parent can keep it
        // from being hit.
        named(add(off, QRectF(10, 10, 20, 20)), "insideDisabled");
        auto *round = named(new RoundButton(QRectF(0, 300, 100, 100)), "round");
        root->addSubview(round);
        kit::View *small = named(add(root, QRectF(0, 420, 20, 20)), "small");
        // Begins where its parent, 20 wide, ends. It is drawn but cannot be reached, since the
        // search does not enter a parent that the point misses.
        named(add(small, QRectF(20, 0, 40, 20)), "outsideParent");
        kit::View *turned = named(add(root, QRectF(150, 420, 100, 20)), "turned");
        // Turned about its centre (200, 430), the 100 by 20 bar covers x from 190 to 210 and y
        // from 380 to 480.
        turned->setTransform(QTransform().rotate(90));
    }
    static kit::View *add(kit::View *parent, const QRectF &frame)
    {
        auto *v = new kit::View(frame);
        parent->addSubview(v);
        return v;
    }
    // Returns the pointer with its own type, so that naming a view can wrap its creation without
    // losing the subclass.
    template <typename V>
    static V *named(V *v, const char *name)
    {
        v->setObjectName(QLatin1String(name));
        return v;
    }

    kit::Window window{kit::Device::Class::Phone};
    kit::View *root = nullptr;
};

TEST_P(HitTest, FindsTheFrontmostInteractiveView)
{
    const QPointF p = root->convertPointFrom(GetParam().point, nullptr);
    // The search starts at the window's own view, as a real touch would. The point in root
    // coordinates is used only for the failure message.
    kit::View *hit = window.view()->hitTest(window.view()->convertPointFrom(GetParam().point, nullptr));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->objectName().toStdString(), GetParam().expect) << p.x() << "," << p.y();
}

// The point (75, 75) lies in both "back" and "front", so order decides. For "round", (3, 303) is
// about 66 from the centre, beyond the radius of 50. At (200, 470) only the turned shape of the
// last bar is hit; its frame before the turn ended at y 440.
INSTANTIATE_TEST_SUITE_P(Views, HitTest, ::testing::Values(
    HitCase{"back_only", {10, 10}, "back"},
    HitCase{"overlap_goes_to_front", {75, 75}, "front"},
    HitCase{"hidden_is_skipped", {250, 50}, "root"},
    HitCase{"nearly_transparent_is_skipped", {250, 150}, "root"},
    HitCase{"disabled_takes_its_subviews_out", {215, 215}, "root"},
    HitCase{"point_inside_override_hits", {50, 350}, "round"},
    HitCase{"point_inside_override_misses_corner", {3, 303}, "root"},
    HitCase{"subview_outside_parent_bounds_is_not_hit", {30, 430}, "root"},
    HitCase{"rotated_view_hit_along_its_new_axis", {200, 470}, "turned"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ViewTree, OrderOperationsKeepViewsAndLayersInStep)
{
    kit::View parent;
    auto *a = new kit::View, *b = new kit::View, *c = new kit::View;
    parent.addSubview(a);
    parent.addSubview(b);
    parent.insertSubview(c, 0);
    // Lists the views behind the sublayers in layer order, to compare the drawing order with the
    // order of subviews.
    auto layers = [&] {
        std::vector<kit::View *> out;
        for (kit::Layer *l : parent.layer()->sublayers())
            out.push_back(l->view());
        return out;
    };
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{c, a, b}));
    parent.bringSubviewToFront(c);
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{a, b, c}));
    parent.sendSubviewToBack(b);
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{b, a, c}));
    // Inserting a view that is already a subview moves it; it must not appear twice.
    parent.insertSubviewAbove(b, c);
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{a, c, b}));
    parent.insertSubviewBelow(b, a);
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{b, a, c}));
    EXPECT_EQ(layers(), parent.subviews());

    a->removeFromSuperview();
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{b, c}));
    EXPECT_EQ(a->superview(), nullptr);
    delete a; // the caller owns a removed view
    // Deleted while still in the tree, so the destructor has to take it out of both the subviews
    // and the layers.
    delete c; // a deleted subview leaves its superview
    EXPECT_EQ(parent.subviews(), (std::vector<kit::View *>{b}));
    EXPECT_EQ(layers(), parent.subviews());
}

TEST(ViewTree, StandaloneLayersLiveWithTheirSuperlayer)
{
    // A guarded pointer turns null when its object is destroyed, so it can be checked after the
    // view has gone.
    QPointer<kit::Layer> child;
    {
        kit::View view;
        child = new kit::Layer;
        view.layer()->addSublayer(child);
        EXPECT_EQ(child->superlayer(), view.layer());
    }
    EXPECT_TRUE(child.isNull());
}

TEST(ViewTree, FindsViewsByTagDepthFirst)
{
    kit::View root;
    auto *a = new kit::View, *b = new kit::View, *deep = new kit::View;
    a->setTag(1);
    b->setTag(2);
    deep->setTag(2);
    root.addSubview(a);
    a->addSubview(deep);
    root.addSubview(b);
    // The search goes down through the first subview before it looks at the second, so the deeper
    // match wins over the one directly under the root.
    EXPECT_EQ(root.viewWithTag(2), deep);
    // The root has no tag set and matches 0 itself, since the search begins with the view it is
    // called on.
    EXPECT_EQ(root.viewWithTag(0), &root);
    EXPECT_EQ(root.viewWithTag(9), nullptr);
}

struct ResizeCase
{
    const char *name;
    kit::View::AutoresizingMask mask;
    QRectF after; // child frame once the parent grows from 100x100 to 200x150
};

class Autoresizing : public ::testing::TestWithParam<ResizeCase> {};

// The parent grows by 100 in width and 50 in height. The mask says which margins or sides of the
// child take that growth.
TEST_P(Autoresizing, SharesTheGrowthAmongFlexibleParts)
{
    kit::View parent(QRectF(0, 0, 100, 100));
    auto *child = new kit::View(QRectF(10, 20, 50, 60));
    child->setAutoresizingMask(GetParam().mask);
    parent.addSubview(child);
    parent.setFrame(QRectF(0, 0, 200, 150));
    EXPECT_EQ(child->frame(), GetParam().after);
}

// The flexible size takes all the growth: 50 + 100 and 60 + 50. In the last row the margins of 10
// and 40 share the 100 in that proportion, so the left one gains 20 and becomes 30.
INSTANTIATE_TEST_SUITE_P(Views, Autoresizing, ::testing::Values(
    ResizeCase{"fixed", kit::View::None, QRectF(10, 20, 50, 60)},
    ResizeCase{"flexible_size", kit::View::FlexibleWidth | kit::View::FlexibleHeight, QRectF(10, 20, 150, 110)},
    ResizeCase{"pinned_bottom_right", kit::View::FlexibleLeftMargin | kit::View::FlexibleTopMargin, QRectF(110, 70, 50, 60)},
    ResizeCase{"margins_in_proportion", kit::View::FlexibleLeftMargin | kit::View::FlexibleRightMargin, QRectF(30, 20, 50, 60)}),
    [](const auto &row) { return std::string(row.param.name); });

// Counts layout passes and places its one subview at its right edge.
class Bar : public kit::View
{
public:
    using kit::View::View;
    int passes = 0;
    // Depends on the current width, so a missed pass after a resize shows as a wrong position of
    // the subview.
    void layoutSubviews() override
    {
        ++passes;
        if (!subviews().empty())
            subviews().front()->setFrame(QRectF(bounds().width() - 10, 0, 10, 10));
    }
    // Ignores the size offered, so the result of fitting is known in advance: 80 by 30.
    QSizeF sizeThatFits(const QSizeF &) const override { return {80, 30}; }
};

TEST(Layout, OnePassAfterManyChangesOnTheNextTurn)
{
    kit::testing::VirtualClock clock;
    kit::Window window;
    auto *bar = new Bar(QRectF(0, 0, 100, 20));
    bar->addSubview(new kit::View);
    window.setRootView(new kit::View);
    window.rootView()->addSubview(bar);
    // Lets the passes caused by building the tree run first, so that the count below starts from a
    // settled state.
    clock.advance(0);
    const int before = bar->passes;
    bar->setFrame(QRectF(0, 0, 150, 20));
    bar->setFrame(QRectF(0, 0, 160, 20));
    // A new frame only marks the view for layout. Two changes in one turn therefore cost a single
    // pass, which sees the last width: 160 - 10 = 150.
    EXPECT_EQ(bar->passes, before);
    clock.advance(0);
    EXPECT_EQ(bar->passes, before + 1);
    EXPECT_EQ(bar->subviews().front()->frame(), QRectF(150, 0, 10, 10));
    bar->sizeToFit();
    // Runs the waiting pass at once, without a turn of the clock, so the subview is already at 80
    // - 10 = 70.
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->frame(), QRectF(0, 0, 80, 30));
    EXPECT_EQ(bar->subviews().front()->frame(), QRectF(70, 0, 10, 10));
}

TEST(PresentationSeam, ModelChangesReachTheHookWithThePresentedValueBefore)
{
    std::vector<std::pair<kit::LayerKey, QVariant>> seen;
    // The hook is shared by all layers and captures a local list, so it must be cleared before the
    // test ends.
    kit::Layer::setChangeHook([&](kit::Layer &, kit::LayerKey key, const QVariant &before) { seen.emplace_back(key, before); });
    kit::View view(QRectF(0, 0, 10, 10));
    // Drops whatever building the view reported, so only the changes below are counted.
    seen.clear();
    kit::LayerState moving = view.layer()->model();
    moving.opacity = 0.25; // as an engine would, mid-flight
    view.layer()->setPresentation(moving);
    // The model is still 1 although 0.25 is shown. The comparison is with the model, so nothing is
    // reported.
    view.setAlpha(1); // unchanged model: no report
    view.setAlpha(0.5);
    kit::Layer::setChangeHook({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, kit::LayerKey::Opacity);
    // The hook gets the value on screen, 0.25, not the model's old 1. An animation can then start
    // from what is seen, without a jump.
    EXPECT_EQ(seen[0].second.toDouble(), 0.25);
    EXPECT_EQ(view.layer()->model().opacity, 0.5);
    EXPECT_EQ(view.layer()->presentation().opacity, 0.5); // written through until the engine's next frame
    view.layer()->clearPresentation();
    EXPECT_FALSE(view.layer()->hasPresentation());
}

TEST(PresentationSeam, KeysReadAndWriteEveryValueByName)
{
    kit::LayerState state;
    for (const char *name : {"position", "bounds", "opacity", "transform", "shadowPath", "path", "strokeEnd",
                             "backgroundColor", "cornerRadius", "colors", "instanceTransform"}) {
        const auto key = kit::LayerState::keyNamed(QLatin1String(name));
        ASSERT_TRUE(key) << name;
        // Writes back the value just read, so each named key must work in both directions. The key
        // is checked first, as an unknown name gives an empty result that must not be read.
        state.setValue(*key, state.value(*key));
    }
    EXPECT_FALSE(kit::LayerState::keyNamed(QStringLiteral("nonsense")));
    state.setValue(kit::LayerKey::StrokeEnd, 0.4);
    EXPECT_EQ(state.strokeEnd, 0.4);
}

} // namespace
