// Pixel checks of small scenes drawn through the window's scene at scale 2.
#include "kit/layers/ReplicatorLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include "RenderScene.h"

#include <gtest/gtest.h>

namespace {

// Compares red, green and blue one by one and ignores alpha. Each may be off by 6, so 127 matches
// 133 but not 134.
bool near(const QColor &a, const QColor &b)
{
    const int tolerance = 6;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The streamed text is evaluated only on failure, so an at() argument renders the window a second
// time only then.
#define EXPECT_COLOUR(actual, expected) EXPECT_PRED2(near, actual, expected) << qPrintable((actual).name())

TEST_F(Render, ClipsSubviewsToRoundedCorners)
{
    kit::View *clip = add(QRectF(20, 20, 100, 100), Qt::blue);
    clip->layer()->setCornerRadius(30);
    clip->setClipsToBounds(true);
    // Covers -30 to 270 in the window, so it lies under every point probed below and only clipping
    // can leave one of them white.
    add(QRectF(-50, -50, 300, 300), Qt::red, clip);
    EXPECT_COLOUR(at(70, 70), QColor(Qt::red));     // inside
    // The corner's arc has its centre at (50, 50) and radius 30. This point is about 39.6 away
    // from that centre, so it is cut although it lies within the bounds.
    EXPECT_COLOUR(at(22, 22), QColor(Qt::white));   // cut corner
    EXPECT_COLOUR(at(130, 70), QColor(Qt::white));  // outside the bounds
    EXPECT_COLOUR(at(22, 70), QColor(Qt::red));     // edge, away from the corners
}

TEST_F(Render, EvenOddMaskLeavesAHole)
{
    kit::View *tile = add(QRectF(20, 20, 100, 100), Qt::red);
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(QRectF(0, 0, 100, 100));
    QPainterPath path;
    path.addRect(0, 0, 100, 100);
    // In the window the ellipse is centred on (70, 70). A point inside it is enclosed by both
    // outlines, an even number, so the odd-even rule counts it as outside.
    path.addEllipse(QRectF(25, 25, 50, 50));
    mask->setPath(path);
    mask->setFillRule(Qt::OddEvenFill);
    tile->layer()->setMask(mask);
    EXPECT_COLOUR(at(25, 25), QColor(Qt::red));
    EXPECT_COLOUR(at(70, 70), QColor(Qt::white)); // the hole
    // Rectangle and ellipse run in the same direction, so their windings add up to 2 instead of
    // cancelling, and the hole fills. The tile has to be drawn anew although only its mask
    // changed.
    mask->setFillRule(Qt::WindingFill);
    EXPECT_COLOUR(at(70, 70), QColor(Qt::red));   // no hole without even-odd
}

TEST_F(Render, ShadowFallsOutsideTheBounds)
{
    kit::View *card = add(QRectF(40, 40, 60, 60), Qt::white);
    card->layer()->setShadowOpacity(1);
    // Without blur the shadow has a hard edge, so a point near its border still shows the full
    // colour.
    card->layer()->setShadowRadius(0);
    card->layer()->setShadowColor(Qt::black);
    // Moves the shadow of the card at 40..100 to 50..110 on both axes, which leaves (105, 105) in
    // the shadow but off the card.
    card->layer()->setShadowOffset(QSizeF(10, 10));
    EXPECT_COLOUR(at(105, 105), QColor(Qt::black)); // below right, outside the card
    EXPECT_COLOUR(at(70, 70), QColor(Qt::white));   // the card itself covers its shadow
    EXPECT_COLOUR(at(35, 35), QColor(Qt::white));   // no shadow above left
}

TEST_F(Render, ShadowPathShapesTheShadow)
{
    kit::View *card = add(QRectF(40, 40, 60, 60), Qt::white);
    QPainterPath path;
    // The path is in the card's own coordinates: in the window it covers 40..160 by 40..50, while
    // the card ends at x = 100. No shadow colour is set, so the expected black is the default one.
    path.addRect(0, 0, 120, 10);
    card->layer()->setShadowPath(path);
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowRadius(0);
    card->layer()->setShadowOffset(QSizeF(0, 0));
    EXPECT_COLOUR(at(140, 45), QColor(Qt::black)); // along the path, far right of the card
    EXPECT_COLOUR(at(70, 90), QColor(Qt::white));
}

TEST_F(Render, MasksToBoundsHidesTheShadow)
{
    kit::View *card = add(QRectF(40, 40, 60, 60), Qt::white);
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowRadius(0);
    card->layer()->setShadowOffset(QSizeF(10, 10));
    // The shadow lies outside the bounds, so clipping to them removes it. The probed point is the
    // one that is black in ShadowFallsOutsideTheBounds.
    card->setClipsToBounds(true);
    EXPECT_COLOUR(at(105, 105), QColor(Qt::white));
}

TEST_F(Render, GroupOpacityFadesOverlapsAsOnePicture)
{
    kit::View *group = add(QRectF(20, 20, 100, 100), QColor());
    // The children must be merged first and faded once. Fading each by itself would leave about 64
    // where they overlap (255 * 0.5 * 0.5) instead of about 127.
    group->setAlpha(0.5);
    add(QRectF(0, 0, 60, 60), Qt::black, group);
    add(QRectF(30, 30, 60, 60), Qt::black, group);
    const QColor single = at(30, 30);
    // The squares cover 20..80 and 50..110 in the window, so (70, 70) lies in both and (30, 30)
    // only in the first.
    const QColor overlap = at(70, 70);
    EXPECT_COLOUR(single, QColor(127, 127, 127));
    EXPECT_COLOUR(overlap, single); // not darker where the two overlap
}

TEST_F(Render, NestedTransformsCompose)
{
    // A parent scaled twice about its centre, with a child moved right inside it.
    kit::View *parent = add(QRectF(60, 60, 40, 40), QColor());
    parent->setTransform(QTransform::fromScale(2, 2));
    kit::View *child = add(QRectF(0, 0, 10, 10), Qt::red, parent);
    child->setTransform(QTransform::fromTranslate(20, 0));
    // Child (20..30, 0..10) in the parent maps to 80 + 2 * (20..30) - 40 ... in the window.
    const QRectF expected = child->convertRect(child->bounds(), nullptr);
    // The parent's centre, (20, 20) inside it, stays at 80 in the window. The child's x range
    // 20..30 becomes 80 + 2 * (0..10) = 80..100, and its y range 0..10 becomes 80 + 2 * (-20..-10)
    // = 40..60.
    EXPECT_EQ(expected, QRectF(80, 40, 20, 20));
    EXPECT_COLOUR(at(90, 50), QColor(Qt::red));
    // Would be red if the child's shift of 20 were not doubled along with the parent: the child
    // would then start at x = 60.
    EXPECT_COLOUR(at(70, 50), QColor(Qt::white));
}

TEST_F(Render, OnlyChangedRegionsRedrawAndTheResultMatchesAFullDraw)
{
    kit::View *a = add(QRectF(10, 10, 50, 50), Qt::red);
    kit::View *b = add(QRectF(100, 100, 50, 50), Qt::green);
    add(QRectF(5, 5, 10, 10), Qt::blue, a);
    // Draws the starting state, so that the next renderImage() has only the changes below to
    // redraw.
    window.renderImage();
    // Centre (200, 200) with a size of 50 gives the frame (175, 175, 50, 50), which the fresh
    // window uses directly.
    a->setCenter(QPointF(200, 200)); // moves with its subview
    b->setBackgroundColor(Qt::yellow);
    b->layer()->setShadowOpacity(0.5);
    const QImage incremental = window.renderImage().copy();

    // This window has never shown the earlier state, so its first picture is a full draw to
    // compare with. The views are added in the same order, since order decides what covers what.
    kit::Window fresh(kit::Device::Class::Phone4);
    auto *copy = new kit::View;
    copy->setBackgroundColor(Qt::white);
    fresh.setRootView(copy);
    auto *a2 = new kit::View(QRectF(175, 175, 50, 50));
    a2->setBackgroundColor(Qt::red);
    auto *inner = new kit::View(QRectF(5, 5, 10, 10));
    inner->setBackgroundColor(Qt::blue);
    a2->addSubview(inner);
    auto *b2 = new kit::View(QRectF(100, 100, 50, 50));
    b2->setBackgroundColor(Qt::yellow);
    b2->layer()->setShadowOpacity(0.5);
    copy->addSubview(a2);
    copy->addSubview(b2);
    // Compared pixel for pixel, without the tolerance used elsewhere, so a single stale pixel
    // fails.
    EXPECT_EQ(incremental, fresh.renderImage());
}

TEST_F(Render, ViewImageMatchesItsPlaceOnScreen)
{
    kit::View *v = add(QRectF(30, 30, 40, 20), Qt::blue);
    add(QRectF(10, 5, 10, 10), Qt::red, v);
    const QImage image = v->renderImage(2);
    ASSERT_EQ(image.size(), QSize(80, 40));
    EXPECT_COLOUR(image.pixelColor(4, 4), QColor(Qt::blue));
    // Pixel (30, 20) at scale 2 is the point (15, 10), inside the red subview at 10..20 by 5..15.
    EXPECT_COLOUR(image.pixelColor(30, 20), QColor(Qt::red));
}

} // namespace

namespace {

TEST_F(Render, StrokeEndDrawsPartOfThePath)
{
    auto *line = new kit::ShapeLayer;
    line->setAnchorPoint(QPointF(0, 0));
    QPainterPath path;
    path.moveTo(20, 50);
    path.lineTo(220, 50);
    line->setPath(path);
    line->setStrokeColor(Qt::black);
    line->setLineWidth(10);
    // The path is 200 long from x = 20, so half of it ends at x = 120, between the two probed
    // points.
    line->setStrokeEnd(0.5);
    root->layer()->addSublayer(line);
    EXPECT_COLOUR(at(60, 50), QColor(Qt::black));
    EXPECT_COLOUR(at(180, 50), QColor(Qt::white));
    line->setStrokeStart(0.5);
    line->setStrokeEnd(1);
    EXPECT_COLOUR(at(60, 50), QColor(Qt::white));
    EXPECT_COLOUR(at(180, 50), QColor(Qt::black));
}

TEST_F(Render, ReplicatorDrawsMovedCopiesAndNests)
{
    auto *rows = new kit::ReplicatorLayer;
    rows->setAnchorPoint(QPointF(0, 0));
    rows->setBounds(QRectF(0, 0, 100, 100));
    rows->setInstanceCount(2);
    // Each instance is shifted once more than the one before. Rows begin at y = 0 and 40 and
    // columns at x = 0, 40 and 80, so the single square appears six times.
    rows->setInstanceTransform(QTransform::fromTranslate(0, 40));
    auto *columns = new kit::ReplicatorLayer;
    columns->setAnchorPoint(QPointF(0, 0));
    columns->setBounds(QRectF(0, 0, 100, 20));
    columns->setInstanceCount(3);
    columns->setInstanceTransform(QTransform::fromTranslate(40, 0));
    auto *square = new kit::Layer;
    square->setFrame(QRectF(0, 0, 20, 20));
    square->setBackgroundColor(Qt::red);
    columns->addSublayer(square);
    rows->addSublayer(columns);
    root->layer()->addSublayer(rows);
    EXPECT_COLOUR(at(90, 50), QColor(Qt::red));    // third column, second row
    EXPECT_COLOUR(at(110, 10), QColor(Qt::white)); // no fourth column
    square->setBackgroundColor(Qt::blue);          // a change deep inside redraws the copies
    EXPECT_COLOUR(at(90, 50), QColor(Qt::blue));
}

} // namespace

namespace {

TEST_F(Render, ZPositionOrdersSiblingsBeforeTheirOrder)
{
    kit::View *under = add(QRectF(20, 20, 50, 50), Qt::red);
    add(QRectF(40, 40, 50, 50), Qt::blue);
    // Both squares cover 40..70. With equal z positions the one added later is on top.
    EXPECT_COLOUR(at(60, 60), QColor(Qt::blue));
    under->layer()->setZPosition(1);
    EXPECT_COLOUR(at(60, 60), QColor(Qt::red));
}

} // namespace

namespace {

TEST_F(Render, DrawsThePresentationNotTheModel)
{
    kit::View *v = add(QRectF(20, 20, 40, 40), Qt::red);
    // A copy of the layer's state: changing it leaves the model alone until it is handed back as
    // the presentation.
    kit::LayerState midFlight = v->layer()->model();
    // The position is the layer's centre here, so the 40x40 square is drawn at 120..160 by 20..60.
    midFlight.position = QPointF(140, 40);
    midFlight.backgroundColor = Qt::blue;
    v->layer()->setPresentation(midFlight);
    EXPECT_COLOUR(at(140, 40), QColor(Qt::blue));
    EXPECT_COLOUR(at(40, 40), QColor(Qt::white));
    EXPECT_EQ(v->frame(), QRectF(20, 20, 40, 40)); // the model stays where it was put
    v->layer()->clearPresentation();
    EXPECT_COLOUR(at(40, 40), QColor(Qt::red));
    EXPECT_COLOUR(at(140, 40), QColor(Qt::white));
}

} // namespace
