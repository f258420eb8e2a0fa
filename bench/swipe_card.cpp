// One finger move of a swipe card through the window (hit-tested touch, the card following
// vertically, the edge-zone test, the overlays hidden, the delegate told), target at most 50 us.
#include "vocabulary/KSCardView.h"

#include "kit/foundation/AppPaths.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Listener : KSCardViewDelegate
{
    void cardDidLeaveTopEdge(KSCardView *) override {}
    void cardDidLeaveBottomEdge(KSCardView *) override {}
    void cardDidLeaveLeftEdge(KSCardView *) override {}
    void cardDidLeaveRightEdge(KSCardView *) override {}
    void cardDidMove(KSCardView *) override { ++moves; }
    int moves = 0;
};

void FingerMove(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    auto *container = new kit::View(window.bounds());
    window.setRootView(container);
    KSCardView::setCardViewFrame(QRectF(67.5, 60, 240, 330));
    KSCardView *card = KSCardView::make().release();
    container->addSubview(card);
    // A face like the exercise's: two halves with a picture and a text, and the tile.
    for (int tag : {200, 201}) {
        auto *half = new kit::View(QRectF(0, tag == 200 ? 0 : 165, 240, 165));
        half->setTag(tag);
        card->addSubview(half);
        half->addSubview(new kit::View(QRectF(0, 35, 240, 130)));
        half->addSubview(new kit::View(QRectF(0, 0, 240, 35)));
    }
    card->addSubview(new kit::View(QRectF(70, 145, 100, 40)));
    Listener listener;
    card->setDelegate(&listener);
    window.renderImage();

    const QPointF start = card->center();
    window.touchBegan(start);
    double offset = 0;
    for (auto _ : state) {
        // Back and forth by 4 points, never near an edge zone.
        offset = offset > 0 ? -2 : 2;
        window.touchMoved(start + QPointF(0, offset));
    }
    window.touchEnded(start + QPointF(0, offset));
    if (listener.moves == 0)
        state.SkipWithError("the card did not follow");
    state.SetLabel("target: at most 50 us");
}
BENCHMARK(FingerMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    kit::AppPaths::setDataDirectory(folder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
