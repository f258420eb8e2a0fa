// One scroll event of the category screen's carousel with its five cards (the sample course's
// category 1: three lessons, the conversation and the vocabulary): the visible range, the cards'
// scale by their distance, the frosted masks rebuilt from the cards' shapes and the parallax
// layers moved. The offsets alternate across a page boundary, so the range changes (cards are
// dropped and taken back) on every other event. Target at most 1 ms.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "home/CategoryLessonViewController.h"
#include "store/Util.h"

#include "kit/foundation/Clock.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

void CategoryCarouselScrollEvent(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    auto root = std::make_shared<kit::ViewController>();
    window.setRootViewController(root);
    auto screen = std::make_shared<CategoryLessonViewController>();
    screen->setCategoryLessonId(1, 0, false);
    root->presentViewController(screen, false);
    kit::Clock::shared().advance(1);
    kit::ScrollView *cards = screen->thirdScrollView()->scrollView();
    const double page = screen->thirdScrollView()->pageSize().width();
    const double offsets[] = {0.4 * page, 1.6 * page, 2.3 * page, 3.7 * page};
    std::size_t next = 0;
    for (auto _ : state) {
        cards->setContentOffset(QPointF(offsets[next], 0));
        next = (next + 1) % std::size(offsets);
    }
    state.SetLabel("target: at most 1 ms");
}
BENCHMARK(CategoryCarouselScrollEvent)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, pastFirstRun);
}
