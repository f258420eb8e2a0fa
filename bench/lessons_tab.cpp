// The lessons tab on the sample course (fifteen categories) with the clock on 30 June 2025, so the
// list holds every day since 1 January 2015:
// - LessonsTabSectionBuild: every section built (categories with their lessons, conversations and
//   vocabularies, today, one section per month of past days with their date texts) on the
//   background pool, the caller waiting. Target at most 200 ms.
// - LessonsTabSearchKeystroke: one change of the search text over that whole list with its texts
//   read, on the main thread: the filter and the results table's reload. Target at most 8 ms.
#include "FixtureDatabases.h"

#include "home/LessonsProgressViewController.h"
#include "home/records/LearningUnit.h"
#include "store/MultiLang.h"

#include "kit/controls/SearchBar.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

const QDateTime kToday(QDate(2025, 6, 30), QTime(10, 0));

void LessonsTabSectionBuild(benchmark::State &state)
{
    kit::Clock::shared().setVirtual(true, kToday);
    auto tab = std::make_shared<LessonsProgressViewController>(nullptr);
    qsizetype units = 0;
    for (auto _ : state) {
        tab->loadSectionsWithCompletion([&](LessonsSectionList sections) {
            units = 0;
            for (const auto &section : sections)
                units += section->learningUnits.size();
            benchmark::DoNotOptimize(sections);
        });
    }
    state.SetLabel(QStringLiteral("%1 units; target: at most 200 ms").arg(units).toStdString());
}
BENCHMARK(LessonsTabSectionBuild)->Unit(benchmark::kMillisecond);

void LessonsTabSearchKeystroke(benchmark::State &state)
{
    kit::Clock::shared().setVirtual(true, kToday);
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    auto tab = std::make_shared<LessonsProgressViewController>(nullptr);
    tab->setIsSelected(true);
    window.setRootViewController(tab);
    QElapsedTimer waited;
    waited.start();
    while (tab->textPassesApplied() == 0 && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
        kit::Clock::shared().advance(0.01);
    }
    if (tab->textPassesApplied() == 0) {
        state.SkipWithError("the texts were not read");
        return;
    }
    kit::SearchBar *bar = tab->searchController()->searchBar();
    bool longer = false;
    for (auto _ : state) {
        // One more letter, or one less: each a keystroke over the whole list.
        bar->setText(longer ? QStringLiteral("cafe") : QStringLiteral("caf"));
        longer = !longer;
    }
    state.SetLabel("target: at most 8 ms");
    bar->setText(QString());
    window.setRootViewController(nullptr);
    kit::DispatchQueue::waitForBackgroundWork(10000);
    kit::Clock::shared().advance(1);
}
BENCHMARK(LessonsTabSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 4, 1);
}
