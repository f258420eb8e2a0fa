#pragma once

// The main of a benchmark: an offscreen application, `setUp` (false stops with status 1), then the
// benchmarks named on the command line.

#include "kit/foundation/Clock.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

inline int runBenchmarks(int argc, char **argv, const std::function<bool()> &setUp = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (setUp && !setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Measures loading the view of a screen `make()` gives, a new one each time: the first one loaded
// beforehand (it warms the picture and text caches as the screen before it did), and each screen
// let go with its posted deletions and `afterEach` outside the timing.
template <typename Make>
void measureViewLoads(benchmark::State &state, Make make, const std::function<void()> &afterEach = {})
{
    benchmark::DoNotOptimize(make()->view());
    kit::Clock::shared().advance(2);
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = make();
        state.ResumeTiming();
        benchmark::DoNotOptimize(screen->view());
        state.PauseTiming();
        screen.reset();
        kit::Clock::shared().advance(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (afterEach)
            afterEach();
        state.ResumeTiming();
    }
}
