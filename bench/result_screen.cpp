// The result screen's view load after lesson 11 of the built sample course on a phone: the
// sections built with the real views (level bar, streak bubbles, the brain map zoomed into the
// lesson's dot with its word cloud, the counters, the history chart), the learnt words added and
// the last played category stored. Offline, so no leaderboard and no picture download. Measured in
// main-thread CPU time. Target at most 50 ms.
#include "FixtureDatabases.h"

#include "lesson/MainLessonCompleteViewController.h"
#include "shell/ControllerManager.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<MainLessonCompleteViewController> makeScreen()
{
    auto screen = std::make_shared<MainLessonCompleteViewController>();
    screen->setCategoryLessonId(1, 11, true);
    screen->setScreenSource(0);
    screen->setPlusScore(11);
    screen->setStars(3);
    screen->setScore(11);
    return screen;
}

void ResultScreenViewLoad(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    measureViewLoads(state, makeScreen, [] { ControllerManager::sharedManager().resetControllers(); });
    state.SetLabel("target: at most 50 ms");
}
BENCHMARK(ResultScreenViewLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, pastFirstRun);
}
