#pragma once

// The main of a benchmark: an offscreen application, `setUp` (false stops with status 1), then the
// benchmarks named on the command line.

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
