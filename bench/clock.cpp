// The clock under load: scheduling and running many timers at virtual time.
#include "kit/foundation/Clock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// Each iteration schedules 1000 callbacks, then advances virtual time by one second, well beyond
// the largest time passed, 0.096. With i % 97, each time is shared by 10 or 11 timers, so equal
// times are exercised too.
static void ScheduleAndRunThousandTimers(benchmark::State &state)
{
    auto &clock = kit::Clock::shared();
    clock.setVirtual(true);
    int fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            clock.schedule(0.001 * (i % 97), [&] { ++fired; });
        clock.advance(1);
    }
    benchmark::DoNotOptimize(fired);
    clock.setVirtual(false);
}
BENCHMARK(ScheduleAndRunThousandTimers);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
