// The spans of a sentence's words from the sample course's audio_segment table, as an exercise
// screen asks for them when it sets its solution's audio (Korean sentence 5158, four words).
// Warm: the content query cache already holds the rows (target: at most 0.1 ms). Cold: the
// content database reopened first, so the rows are read from the file; a fixed number of
// reopenings, since the reopening (outside the timing) takes far longer than the reading and a
// timed minimum would need thousands of them.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "lesson/LessonViewController.h"
#include "store/MultiLang.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr qint32 kSentence = 5158;

void SpansOfASentenceWarm(benchmark::State &state)
{
    if (!LessonViewController::getDatabaseAudioSegmentsForWordId(kSentence)) {
        state.SkipWithError("the sentence has no spans: build the course media first");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LessonViewController::getDatabaseAudioSegmentsForWordId(kSentence));
    state.SetLabel("target: at most 0.1 ms");
}
BENCHMARK(SpansOfASentenceWarm)->Unit(benchmark::kMicrosecond);

void SpansOfASentenceCold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ZivSQLiteHelper::initializeSQLiteDBForUser(false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(LessonViewController::getDatabaseAudioSegmentsForWordId(kSentence));
    }
}
BENCHMARK(SpansOfASentenceCold)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 14);
}
