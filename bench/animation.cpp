// The animation engine under load: one frame of 500 layers animating at once in a window's
// scene, and the cost of an idle scene (it must schedule no frames at all).
#include "BenchMain.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/animation/BasicAnimation.h"


// Both benchmarks put the shared clock on virtual time, build a phone window with one root view,
// and time only the clock.advance() calls, so building the scene is not measured. The first steps
// a sixtieth of a second through animations that repeat forever; the second lets a 0.2 second fade
// run out, then steps whole seconds over a scene at rest. Each reports the active display links as
// a counter.
static void FiveHundredAnimatingLayersOneFrame(benchmark::State &state)
{
    auto &clock = kit::Clock::shared();
    clock.setVirtual(true);
    {
        kit::Window window(kit::Device::Class::Phone);
        auto *root = new kit::View(QRectF(0, 0, 375, 667));
        window.setRootView(root);
        for (int i = 0; i < 500; ++i) {
            auto *layer = new kit::Layer;
            // Rows of 25: layer 499 starts at x = 24 * 15 = 360 and y = 19 * 30 = 570, still
            // inside the 375 by 667 root view.
            layer->setFrame(QRectF(i % 25 * 15, i / 25 * 30, 12, 12));
            layer->setBackgroundColor(QColor::fromHsv(i % 360, 200, 220));
            root->layer()->addSublayer(layer);
            auto move = kit::BasicAnimation::make("position.x");
            move->setByValue(20);
            // Seven durations, 0.5 to 1.1 seconds, so the moves do not all turn round on the same
            // frame.
            move->setDuration(0.5 + i % 7 * 0.1);
            move->setAutoreverses(true);
            move->setRepeatCount(kit::Animation::repeatForever);
            layer->addAnimation(move, "move");
            auto fade = kit::BasicAnimation::make("opacity");
            fade->setFromValue(1);
            fade->setToValue(0.3);
            fade->setDuration(0.7);
            fade->setRepeatCount(kit::Animation::repeatForever);
            layer->addAnimation(fade, "fade");
        }
        for (auto _ : state)
            clock.advance(1.0 / 60);
        // Read inside the block, while the window and its animating layers still exist.
        state.counters["links"] = kit::DisplayLink::activeCount();
    }
    clock.setVirtual(false);
}
BENCHMARK(FiveHundredAnimatingLayersOneFrame)->Unit(benchmark::kMillisecond);

static void IdleSceneSchedulesNoFrames(benchmark::State &state)
{
    auto &clock = kit::Clock::shared();
    clock.setVirtual(true);
    {
        kit::Window window(kit::Device::Class::Phone);
        auto *root = new kit::View(QRectF(0, 0, 375, 667));
        window.setRootView(root);
        auto *view = new kit::View(QRectF(0, 0, 50, 50));
        root->addSubview(view);
        kit::View::animateWithDuration(0.2, [&] { view->setAlpha(0.5); });
        clock.advance(0.3); // the animation is over
        for (auto _ : state)
            clock.advance(1.0);
        state.counters["links"] = kit::DisplayLink::activeCount();
        state.counters["pending_clock_entries"] = clock.pendingCount();
    }
    // Comes after the block, so the window is destroyed while the clock is still virtual.
    clock.setVirtual(false);
}
BENCHMARK(IdleSceneSchedulesNoFrames)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
