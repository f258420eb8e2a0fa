// One display-link frame of a word cloud of 60 sample-course words: every word turned about the
// axis and laid out again (centre, scale, depth, alpha, touchability). Target at most 0.5 ms.
#include "FixtureDatabases.h"

#include "store/ZivSQLiteHelper.h"
#include "vocabulary/WordButton.h"
#include "vocabulary/WordCloudView.h"

#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kMother = 1; // English
constexpr qint64 kTarget = 2; // German

void CloudFrame(benchmark::State &state)
{
    kit::testing::VirtualClock clock;
    // Sixty words with texts in both languages.
    QList<int> ids;
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
             false, QStringLiteral("SELECT de.id AS id FROM word_sentence_de de JOIN word_sentence_en en ON en.id = de.id "
                                   "GROUP BY en.text ORDER BY de.id LIMIT 60")))
        ids.append(row.value(QStringLiteral("id")).toInt());
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View(window.bounds());
    window.setRootView(root);
    auto *cloud = new WordCloudView(QRectF(10, 100, 300, 300));
    cloud->setCategoryId(2);
    cloud->setLearnedTextResourcesIds(ids);
    cloud->build();
    root->addSubview(cloud);
    // The words have appeared and the cloud turns by itself; the frames are the benchmark's own.
    clock.advance(2);
    cloud->timerStop();
    const int count = int(cloud->wordButtons().size());
    if (count < 60) {
        state.SkipWithError("the sample course has fewer than 60 words with different texts");
        return;
    }
    const kit::TagSphereView::Point axis = cloud->rotationAxis();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            cloud->rotateTagAtIndex(i, axis, kit::TagSphereView::kAutoRotationAngle);
        // The window takes the frame's changes between frames, as the app's event loop does.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["words"] = count;
}
BENCHMARK(CloudFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, kMother, kTarget);
}
