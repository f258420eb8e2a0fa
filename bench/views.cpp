// The view system under load: drawing a busy phone screen at scale 2, idle frames, hit testing.
#include "BenchMain.h"

#include "kit/layers/TextLayer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"


namespace {

// A phone screen of 300 views: rows of cards (rounded, clipped, some with shadows), each holding an
// image, a label and a badge.
std::unique_ptr<kit::Window> busyScreen(std::vector<kit::View *> *movable = nullptr)
{
    // The root belongs to the window's view tree and each card to the root, while the caller keeps
    // the window through the returned pointer.
    auto window = std::make_unique<kit::Window>(kit::Device::Class::Phone);
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(240, 240, 245));
    window->setRootView(root);
    QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(90, 140, 200));
    // The count starts at 1 for the root and each card adds four views (card, image, label,
    // badge), so the loop stops after 75 cards, at 1 + 75 * 4 = 301.
    int count = 1;
    for (int i = 0; count < 300; ++i) {
        // Three cards to a row: card 4 is in column 1 of row 1, at (130, 35).
        auto *card = new kit::View(QRectF(8 + (i % 3) * 122, 8 + (i / 3) * 27, 116, 24));
        card->setBackgroundColor(Qt::white);
        card->layer()->setCornerRadius(6);
        // Cards 0, 4, 8 and so on carry the shadow and stay unclipped, because clipping to the
        // card's bounds would cut its shadow off.
        if (i % 4 == 0) {
            card->layer()->setShadowOpacity(0.2);
            card->layer()->setShadowRadius(2);
            card->layer()->setShadowOffset(QSizeF(0, 1));
        } else {
            card->setClipsToBounds(true);
        }
        root->addSubview(card);
        auto *image = new kit::View(QRectF(2, 2, 20, 20));
        image->layer()->setContents(picture);
        image->layer()->setCornerRadius(10);
        image->setClipsToBounds(true);
        card->addSubview(image);
        // The view is given a TextLayer as its own layer, which is what makes the static_cast
        // below valid.
        auto *label = new kit::View(QRectF(26, 2, 70, 20), new kit::TextLayer);
        auto *text = static_cast<kit::TextLayer *>(label->layer());
        text->setString(QStringLiteral("Lesson %1").arg(i));
        text->setForegroundColor(Qt::darkGray);
        card->addSubview(label);
        auto *badge = new kit::View(QRectF(98, 6, 12, 12));
        badge->setBackgroundColor(QColor(255, 90, 90));
        badge->layer()->setCornerRadius(6);
        card->addSubview(badge);
        if (movable)
            movable->push_back(badge);
        count += 4;
    }
    // One frame is drawn here, so the first drawing of all the views falls outside the timed
    // loops.
    window->renderImage();
    return window;
}

void FullFrameOfBusyScreen(benchmark::State &state)
{
    auto window = busyScreen();
    int flip = 0;
    for (auto _ : state) {
        // The root's colour changes: everything draws again.
        window->rootView()->setBackgroundColor((++flip % 2) ? QColor(240, 240, 245) : QColor(241, 240, 245));
        benchmark::DoNotOptimize(window->renderImage().constBits());
    }
}
BENCHMARK(FullFrameOfBusyScreen)->Unit(benchmark::kMillisecond);

void FrameWithOneMovingView(benchmark::State &state)
{
    std::vector<kit::View *> badges;
    auto window = busyScreen(&badges);
    double x = 0;
    for (auto _ : state) {
        // The offset steps from 0 to 11 and then returns to 0, so the badge has a new place in
        // every iteration and there is something to draw.
        x = x > 10 ? 0 : x + 1;
        // This is badge 37 of the 75. Its centre runs from 98 to 109, so with its width of 12 it
        // reaches 115 at most and stays inside the card, which is 116 wide.
        badges[badges.size() / 2]->setCenter(QPointF(98 + x, 12));
        benchmark::DoNotOptimize(window->renderImage().constBits());
    }
}
BENCHMARK(FrameWithOneMovingView)->Unit(benchmark::kMicrosecond);

void SixtyFramesOfUnchangedScreen(benchmark::State &state)
{
    auto window = busyScreen();
    // One iteration is sixty renders, so the reported time is for all sixty and not for a single
    // frame.
    for (auto _ : state)
        for (int frame = 0; frame < 60; ++frame)
            benchmark::DoNotOptimize(window->renderImage().constBits());
}
BENCHMARK(SixtyFramesOfUnchangedScreen)->Unit(benchmark::kMicrosecond);

void HitTestThousandViews(benchmark::State &state)
{
    // 10 columns of 10 groups of 10 leaves: 1,011 views in all.
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    window.setRootView(root);
    int views = 1;
    for (int c = 0; c < 10; ++c) {
        // The frames tile without gaps: ten columns of 37.5 make 375, ten groups of 66.7 make 667,
        // and ten leaves of 6.67 fill a group.
        auto *column = new kit::View(QRectF(c * 37.5, 0, 37.5, 667));
        root->addSubview(column);
        ++views;
        for (int g = 0; g < 10; ++g) {
            auto *group = new kit::View(QRectF(0, g * 66.7, 37.5, 66.7));
            column->addSubview(group);
            ++views;
            for (int l = 0; l < 10; ++l) {
                group->addSubview(new kit::View(QRectF(0, l * 6.67, 37.5, 6.67)));
                ++views;
            }
        }
    }
    state.counters["views"] = views;
    int i = 0;
    for (auto _ : state) {
        // The steps 37 and 53 spread the points over the whole area instead of testing one spot.
        // For i = 20 the point is (365, 393), which lies in column 9, group 5, leaf 8.
        const QPointF p((i * 37) % 375, (i * 53) % 667);
        ++i;
        benchmark::DoNotOptimize(window.view()->hitTest(p));
    }
}
BENCHMARK(HitTestThousandViews)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
