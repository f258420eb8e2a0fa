// Building the intro on a pad: the ten pages made inside the controller's creation (titles, word
// bubbles and their physics, the device with its card clones, the score, the category tables, the
// notification and closing pages). The pictures and texts are read once before the measure, as
// the screen before the intro has warmed them. Target at most 100 ms.
#include "FixtureDatabases.h"

#include "shell/onboarding/IntroViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"

#include <benchmark/benchmark.h>

namespace {

void IntroPagesBuilt(benchmark::State &state)
{
    kit::Device::setCurrent(kit::Device::Class::Pad);
    const QRectF frame(QPointF(), kit::Device::screenSize());
    benchmark::DoNotOptimize(std::make_shared<IntroViewController>(frame));
    kit::Clock::shared().advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto _ : state) {
        auto intro = std::make_shared<IntroViewController>(frame);
        benchmark::DoNotOptimize(intro->scrollViewContent());
        state.PauseTiming();
        intro.reset();
        kit::Clock::shared().advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 100 ms");
}
BENCHMARK(IntroPagesBuilt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runSampleCourseBenchmarks(argc, argv, 1, 2); }
