// A button drawn as a group (its shadow) inside a scroll view that scrolled sideways shows its title
// exactly as the same button does unscrolled.
#include "kit/controls/Button.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// One page is as wide as the scroll view. The button sits at x 40 on page one in the reference and
// at 40 + 320 = 360 in the scrolled content, so an offset of 320 puts it back at 40 on screen and
// the two images can be compared pixel by pixel.
constexpr double kPage = 320;
const QRectF kButton(40, 60, 200, 50);

// The radius is half the height, 25 for the 50 high button, which gives round ends. The shadow is
// what makes the button draw as a group, so without it the test would miss its subject.
kit::Button *makeButton(const QRectF &frame)
{
    auto *button = new kit::Button(frame);
    button->setBackgroundColor(QColor(0, 170, 180));
    button->setTitle(QStringLiteral("MMMMMM"));
    button->setTitleColor(Qt::black);
    button->layer()->setCornerRadius(frame.height() / 2);
    button->layer()->setShadowColor(Qt::black);
    button->layer()->setShadowOpacity(0.5);
    button->layer()->setShadowRadius(1);
    button->layer()->setShadowOffset(QSizeF(0, 1));
    return button;
}

kit::View *makeRoot(kit::Window &window)
{
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    return root;
}

// Dark pixels of the title inside the button's area (device pixels of `frame` on screen).
int titlePixels(const QImage &image, const QRectF &frame)
{
    // Points become device pixels here. toAlignedRect rounds outwards so that edge pixels count,
    // and the intersection with the image keeps pixel() within range. QRect's bottom() and right()
    // are inclusive, hence the <= in the loops.
    const QRect area = QRectF(frame.topLeft() * kit::Window::scale(), frame.size() * kit::Window::scale()).toAlignedRect() & image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                ++count;
    // The threshold of 60 separates the black title from the rest: the button's fill (0, 170, 180)
    // has a qGray of 113, and a half opaque black shadow on white stays near 127.
    return count;
}

int differingPixels(const QImage &a, const QImage &b, const QRectF &frame)
{
    // The area is clipped to `a` alone, so `b` must be at least as large. Here both come from
    // windows of the same device class.
    const QRect area = QRectF(frame.topLeft() * kit::Window::scale(), frame.size() * kit::Window::scale()).toAlignedRect() & a.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // A pixel differs when one channel is off by more than 8 of 255, which lets small
            // rounding differences in blending pass but not a missing glyph.
            if (std::abs(p.red() - q.red()) > 8 || std::abs(p.green() - q.green()) > 8 || std::abs(p.blue() - q.blue()) > 8)
                ++count;
        }
    return count;
}

void save(const QImage &image, const std::string &name)
{
    // Images are written when the variable names a folder; otherwise the test leaves no files
    // behind.
    const QByteArray dir = qgetenv("ZENTRA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + QStringLiteral(".png")));
}

TEST(ScrolledGroupRender, AButtonWithAShadowOnAScrolledPageDrawsItsTitle)
{
    QImage reference;
    {
        // The reference window lives in its own scope and is gone before the cases start. copy()
        // gives the image pixels of its own, so it can outlast the window.
        kit::Window window(kit::Device::Class::Phone4);
        makeRoot(window)->addSubview(makeButton(kButton));
        reference = window.renderImage().copy();
    }
    // Guards the comparison below: if the reference had no title either, two blank buttons would
    // match with 0 differences.
    ASSERT_GT(titlePixels(reference, kButton), 100) << "the unscrolled button shows its title";
    save(reference, "scrolled-group-reference");

    struct Case
    {
        const char *name;
        // Brings the button's page (the second) into view.
        std::function<void(kit::Window &, kit::ScrollView &)> scroll;
    };
    const Case cases[] = {
        {"scrolled_before_the_first_frame", [](kit::Window &, kit::ScrollView &scroll) { scroll.setContentOffset(QPointF(kPage, 0)); }},
        {"scrolled_after_a_frame", [](kit::Window &window, kit::ScrollView &scroll) {
             window.renderImage();
             scroll.setContentOffset(QPointF(kPage, 0));
         }},
        {"scrolled_in_steps", [](kit::Window &window, kit::ScrollView &scroll) {
             // 320 / 8 = 40 is exact in a double, so x runs 0, 40, ... 320 and the ninth step
             // lands exactly on the page. Each step is drawn, so anything kept from one frame to
             // the next is put to use.
             for (double x = 0; x <= kPage; x += kPage / 8) {
                 scroll.setContentOffset(QPointF(x, 0));
                 window.renderImage();
             }
         }},
        {"slid_in_by_an_animated_bounds_change", [](kit::Window &window, kit::ScrollView &scroll) {
             window.renderImage();
             // Scrolls by moving the origin of the bounds and keeping their size, so the change
             // can run as a view animation.
             QRectF to = scroll.bounds();
             to.moveTopLeft(QPointF(kPage, 0));
             kit::ScrollView *view = &scroll;
             // The block captures the pointer and the target rectangle by value, so it holds no
             // reference to this lambda's locals.
             kit::View::animateWithDuration(0.3, [view, to] { view->setBounds(to); });
             // 24 frames of 1/60 s make 0.4 s, past the animation's 0.3 s, so the last frames show
             // the page at rest.
             for (int frame = 0; frame < 24; ++frame) {
                 kit::Clock::shared().advance(1.0 / 60);
                 window.renderImage();
             }
         }},
    };
    // Made before the cases' windows and kept for all of them, so that the animated case moves
    // time by hand instead of waiting.
    kit::testing::VirtualClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kit::Window window(kit::Device::Class::Phone4);
        kit::View *root = makeRoot(window);
        // The view shows 320 of 960 points of content, three pages, so the second page has a
        // neighbour on either side.
        auto *scroll = new kit::ScrollView(QRectF(0, 0, kPage, 240));
        scroll->setContentSize(QSizeF(3 * kPage, 240));
        root->addSubview(scroll);
        scroll->addSubview(makeButton(kButton.translated(kPage, 0)));
        c.scroll(window, *scroll);
        const QImage drawn = window.renderImage().copy();
        save(drawn, std::string("scrolled-group-") + c.name);
        // The 4 point margin takes in the shadow, which has radius 1 and is shifted down by 1: the
        // compared area runs from (36, 56) to (244, 114) in points.
        EXPECT_EQ(differingPixels(drawn, reference, kButton.adjusted(-4, -4, 4, 4)), 0);
    }
}

} // namespace
