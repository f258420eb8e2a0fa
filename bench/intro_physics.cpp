// One physics step of the intro's eight word bubbles on a pad, as the display link runs it: on
// page 0 against the screen edge, the bubble box and the head (with the pushes given so far), on
// page 1 floating in the box, and falling through the funnel. Target at most 0.1 ms a step.
#include "FixtureDatabases.h"

#include "shell/onboarding/IntroViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/physics/DynamicAnimator.h"

#include <benchmark/benchmark.h>

namespace {

enum Stage { PageZero = 0, PageOneBox = 1, PageOneFunnel = 2 };

void StepTheBubbles(benchmark::State &state)
{
    kit::Clock::shared().setVirtual(true);
    kit::Device::setCurrent(kit::Device::Class::Pad);
    auto intro = std::make_shared<IntroViewController>(QRectF(QPointF(), kit::Device::screenSize()));
    // Under way: the bubbles faded in and pushed a few times.
    kit::Clock::shared().advance(3);
    const double width = intro->view()->bounds().width();
    if (state.range(0) != PageZero) {
        intro->scrollWordPages(width / 2);
        intro->scrollWordPages(width);
        intro->wordPageOneSettled();
        kit::Clock::shared().advance(state.range(0) == PageOneFunnel ? 2.5 : 1);
    }
    kit::DynamicAnimator *animator = intro->physicsAnimator();
    int frame = 0;
    for (auto _ : state) {
        // The push timer's turn, every 0.4 s of frames.
        if (++frame % 24 == 0)
            intro->pushRandomWord();
        animator->step();
    }
    state.counters["bubbles"] = double(IntroViewController::wordBubbles().size());
    state.counters["behaviours"] = double(animator->behaviors().size());
    intro.reset();
    kit::Clock::shared().advance(1);
}

// As long as each stage lasts on screen: ten minutes on page 0 (the pushes pile up in the
// animator), the 2 s of floating, ten seconds of falling.
BENCHMARK(StepTheBubbles)->Arg(PageZero)->Iterations(36000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepTheBubbles)->Arg(PageOneBox)->Iterations(120)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepTheBubbles)->Arg(PageOneFunnel)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return runSampleCourseBenchmarks(argc, argv, 1, 2); }
