// The home screen's first appearance on a phone: from open databases and loaded texts, the screen
// built (the canvas, the fifteen category pins of the sample course with their names, completions
// and tilt anchors, the periodic-lesson and chatbot pins, the tab bar), its first update run and its
// first frame drawn offscreen at scale 2. The pictures are read once, before the measure, as the app
// keeps them in memory after its first screen. Target at most 16 ms.
#include "FixtureDatabases.h"

#include "home/MainViewController.h"
#include "store/Util.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

void HomeScreenFirstFrame(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    {
        // Warms the picture cache.
        auto warm = std::make_shared<MainViewController>();
        window.setRootViewController(warm);
        kit::Clock::shared().advance(1);
        window.renderImage();
    }
    for (auto _ : state) {
        auto screen = std::make_shared<MainViewController>();
        window.setRootViewController(screen);
        // One turn of the run loop: what the appearance posted for now. Waiting for the fades and
        // cross-dissolves that start here would measure their duration, not the work.
        kit::Clock::shared().runDue();
        benchmark::DoNotOptimize(window.renderImage());
        state.PauseTiming();
        kit::Clock::shared().advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 16 ms");
}
BENCHMARK(HomeScreenFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, pastFirstRun);
}
