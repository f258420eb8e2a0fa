// Building the deck of the vocabulary quiz for the largest sample vocabulary (category 2, 14
// words): the word query, a card per word with its face drawn and its wrong word drawn, and the
// stars. The screen's views are built once; each iteration deals a new deck. Target at most 50 ms.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "store/Util.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

void VocabularyDeck(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    auto quiz = std::make_shared<VocabularyViewController>();
    quiz->setCategoryLessonId(2, 2, true);
    window.setRootViewController(quiz);
    kit::Clock::shared().advance(1);
    for (auto _ : state) {
        quiz->initializeCards();
        benchmark::DoNotOptimize(quiz->allCards().size());
    }
    state.SetLabel(QStringLiteral("%1 cards; target: at most 50 ms").arg(quiz->allCards().size()).toStdString());
}
BENCHMARK(VocabularyDeck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, pastFirstRun);
}
