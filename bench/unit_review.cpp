// Collecting the review of the sample course's richest lesson (lesson 61 of category 6: eleven
// quizzes giving eighteen words and phrases, with their pictures from the downloaded category and
// the verb search over every word of both texts): what the review screen does before it shows.
// Target at most 30 ms.
#include "FixtureDatabases.h"

#include "store/ArchiveExtractor.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "vocabulary/LearningUnitReviewViewController.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCategory = 6;
constexpr int kLesson = 61;

void UnitReviewCollectRichestLesson(benchmark::State &state)
{
    for (auto _ : state) {
        LearningUnitReviewViewController screen;
        screen.setCategoryId(kCategory);
        screen.setLearningUnitType(LearningUnitReviewViewController::kLesson);
        screen.setLearningUnitId(kLesson);
        screen.loadData();
        benchmark::DoNotOptimize(screen.sectionsCount());
    }
    state.SetLabel("target: at most 30 ms");
}
BENCHMARK(UnitReviewCollectRichestLesson)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, [](const QString &) {
        // The category's pictures where a finished download leaves them.
        const QString archive = QStringLiteral(ZENTRA_BENCH_SERVER_FILES "/resources/resources_%1_%2.zip")
                                    .arg(MultiLang::getTargetLanguageShortDesc())
                                    .arg(kCategory);
        if (!ArchiveExtractor::extractArchive(archive, Util::downloadableContentPathFor(QStringLiteral("Downloads"))).succeeded()) {
            std::fprintf(stderr, "cannot unpack %s\n", qPrintable(archive));
            return false;
        }
        return true;
    });
}
