// A right-to-left interface: views place their subviews mirrored (drawn, hit and converted alike)
// while what each view draws reads as drawn; a subtree can keep left to right; directional
// pictures flip; the controls that draw themselves start at the right.
#include "kit/controls/Button.h"
#include "kit/controls/ProgressView.h"
#include "kit/controls/Slider.h"
#include "kit/images/ImageView.h"
#include "kit/screens/TabBar.h"
#include "kit/screens/TabBarItem.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include "RenderScene.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A phone4 window (320 points wide) with a white root, laid out right to left.
class RightToLeft : public Render
{
protected:
    void SetUp() override
    {
        kit::View::setUserInterfaceLayoutDirection(Qt::RightToLeft);
        Render::SetUp();
    }
    void TearDown() override { kit::View::setUserInterfaceLayoutDirection(Qt::LeftToRight); }

    static QRectF inWindow(const kit::View *view) { return view->convertRect(view->bounds(), nullptr); }

    // A 40x20 picture: its left half blue, its right half green.
    static kit::Image halves()
    {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(0, 0, 20, 20, Qt::blue);
        painter.fillRect(20, 0, 20, 20, Qt::green);
        painter.end();
        return kit::Image(image);
    }
};

TEST_F(RightToLeft, SubviewsStandMirroredWhereTheyAreDrawnHitAndConverted)
{
    kit::View *box = add(QRectF(10, 10, 50, 50), Qt::red);
    EXPECT_EQ(box->frame(), QRectF(10, 10, 50, 50)); // the layout's own values stay
    EXPECT_EQ(inWindow(box), QRectF(260, 10, 50, 50));
    EXPECT_EQ(at(280, 30), QColor(Qt::red));
    EXPECT_EQ(at(30, 30), QColor(Qt::white));
    EXPECT_EQ(root->hitTest(root->convertPointFrom(QPointF(280, 30), nullptr)), box);
    EXPECT_EQ(root->hitTest(root->convertPointFrom(QPointF(30, 30), nullptr)), root);
    // A point converts both ways through the same placement, in the coordinates frames are
    // written in: the box's origin is its leading (right) corner.
    EXPECT_EQ(box->convertPoint(QPointF(0, 0), nullptr), QPointF(310, 10));
    EXPECT_EQ(box->convertPointFrom(QPointF(300, 20), nullptr), QPointF(10, 10));
    EXPECT_EQ(box->convertRect(QRectF(0, 0, 20, 10), root), QRectF(10, 10, 20, 10));
}

TEST_F(RightToLeft, WhatAViewDrawsIsNotMirrored)
{
    auto *picture = new kit::ImageView(QRectF(0, 100, 40, 20));
    picture->setImage(halves());
    root->addSubview(picture);
    // At the right edge, and still blue on its left half.
    EXPECT_EQ(inWindow(picture), QRectF(280, 100, 40, 20));
    EXPECT_EQ(at(285, 110), QColor(Qt::blue));
    EXPECT_EQ(at(315, 110), QColor(Qt::green));
}

TEST_F(RightToLeft, ADirectionalPictureFlipsOnlyRightToLeft)
{
    auto *arrow = new kit::ImageView(QRectF(0, 0, 40, 20));
    arrow->setImage(halves().imageFlippedForRightToLeftLayoutDirection());
    root->addSubview(arrow);
    EXPECT_EQ(at(285, 10), QColor(Qt::green));
    EXPECT_EQ(at(315, 10), QColor(Qt::blue));
    kit::View::setUserInterfaceLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(at(5, 10), QColor(Qt::blue));
    EXPECT_EQ(at(35, 10), QColor(Qt::green));
}

TEST_F(RightToLeft, NestedScrolledAndResizedParentsKeepTheirChildrenMirrored)
{
    kit::View *panel = add(QRectF(20, 0, 200, 100), Qt::gray);
    kit::View *inner = add(QRectF(10, 10, 30, 30), Qt::red, panel);
    // Within the panel (itself at 100..300), 10 from its right edge.
    EXPECT_EQ(inWindow(inner), QRectF(260, 10, 30, 30));
    // Scrolled on by 40: the content moves the other way than left to right, to the right.
    panel->setBounds(QRectF(40, 0, 200, 100));
    EXPECT_EQ(inWindow(inner), QRectF(300, 10, 30, 30));
    EXPECT_EQ(at(305, 20), QColor(Qt::red));
    panel->setBounds(QRectF(0, 0, 200, 100));
    // Narrower: the panel's right edge stays 20 from the window's, the child follows it.
    panel->setFrame(QRectF(20, 0, 100, 100));
    EXPECT_EQ(inWindow(panel), QRectF(200, 0, 100, 100));
    EXPECT_EQ(inWindow(inner), QRectF(260, 10, 30, 30));
    EXPECT_EQ(at(270, 20), QColor(Qt::red));
}

TEST_F(RightToLeft, ASubtreeKeptLeftToRightIsPlacedMirroredButLaysOutItsOwnWay)
{
    kit::View *sentence = add(QRectF(0, 0, 200, 40), Qt::gray);
    sentence->setSemanticContentAttribute(kit::View::SemanticContentAttribute::ForceLeftToRight);
    kit::View *word = add(QRectF(0, 0, 50, 40), Qt::red, sentence);
    kit::View *letter = add(QRectF(0, 0, 10, 10), Qt::blue, word);
    EXPECT_EQ(inWindow(sentence), QRectF(120, 0, 200, 40));
    EXPECT_EQ(inWindow(word), QRectF(120, 0, 50, 40));
    EXPECT_EQ(inWindow(letter), QRectF(120, 0, 10, 10));
    EXPECT_FALSE(letter->isRightToLeft());
    EXPECT_TRUE(root->isRightToLeft());
    // Moved under a right-to-left parent, the word lays out right to left again.
    root->addSubview(word);
    EXPECT_TRUE(letter->isRightToLeft());
    EXPECT_EQ(inWindow(letter), QRectF(310, 0, 10, 10));
}

TEST_F(RightToLeft, ChangingTheDirectionPlacesAShownTreeAgain)
{
    kit::View *box = add(QRectF(10, 10, 50, 50), Qt::red);
    EXPECT_EQ(at(280, 30), QColor(Qt::red));
    kit::View::setUserInterfaceLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(inWindow(box), QRectF(10, 10, 50, 50));
    EXPECT_EQ(at(30, 30), QColor(Qt::red));
    EXPECT_EQ(at(280, 30), QColor(Qt::white));
}

TEST_F(RightToLeft, ControlsStartAtTheRight)
{
    // A progress bar fills from its right end.
    auto *bar = new kit::ProgressView(kit::ProgressView::Style::Default, QRectF(0, 0, 200, 10));
    root->addSubview(bar);
    bar->setProgress(0.25, false);
    EXPECT_EQ(at(315, 1), bar->progressTintColor());
    EXPECT_NE(at(125, 1), bar->progressTintColor());

    // The tab bar's first item is its rightmost.
    auto *tabs = new kit::TabBar(QRectF(0, 100, 320, 49));
    root->addSubview(tabs);
    kit::TabBarItem one(QStringLiteral("one")), two(QStringLiteral("two")), three(QStringLiteral("three"));
    tabs->setItems({&one, &two, &three});
    EXPECT_GT(tabs->itemRect(0).left(), tabs->itemRect(2).left());
    tabs->setItems({});

    // A slider's minimum is at its right end, and a finger moving left raises it.
    auto *slider = new kit::Slider(QRectF(0, 200, 200, 30));
    root->addSubview(slider);
    slider->setValue(0);
    const QPointF thumb = slider->convertPoint(QPointF(slider->thumbRect().center().x(), 15), nullptr);
    EXPECT_GT(thumb.x(), 280);
    kit::testing::Driver(window).drag(thumb, thumb - QPointF(100, 0));
    EXPECT_GT(slider->value(), 0.4);
}

TEST_F(RightToLeft, AButtonPlacesItsTitleByItsOwnAlignmentAndTakesTaps)
{
    auto *button = new kit::Button(QRectF(0, 0, 200, 40));
    int taps = 0;
    button->addTarget(root, [&](kit::Control *) { ++taps; }, kit::Control::TouchUpInside);
    button->setTitle(QStringLiteral("Go"), kit::Control::Normal);
    button->setContentHorizontalAlignment(kit::Control::ContentHorizontalAlignment::Right);
    root->addSubview(button);
    button->layoutIfNeeded();
    // The button stands at the right; its title at its right edge, where the alignment says.
    const QRectF title = inWindow(button->titleLabel());
    EXPECT_NEAR(title.right(), 320, 1);
    window.makeKeyAndVisible();
    kit::testing::Driver(window).tap(button);
    EXPECT_EQ(taps, 1);
}

} // namespace
