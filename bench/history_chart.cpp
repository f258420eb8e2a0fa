// The history chart's reloadData on a phone: labels made again, seven points read, curve, mask,
// gradient, grid and dots laid out and their animations added, with a week of score rows in the
// user database. Target at most 2 ms.
#include "FixtureDatabases.h"

#include "progress/ScoreLog.h"
#include "progress/views/HistoryChartView.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

void HistoryChartReload(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *history = new HistoryChartView(QRectF(0, 100, 320, 200));
    root->addSubview(history);
    for (auto _ : state) {
        history->startAnimation();
        benchmark::DoNotOptimize(history->chartView()->valueDotLayers().size());
    }
    state.SetLabel("target: at most 2 ms");
}
BENCHMARK(HistoryChartReload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, [](const QString &) {
        UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
        const QDate today = kit::Clock::shared().currentDateTime().date();
        for (int n = 0; n < 7; ++n) {
            ScoreLog row = ScoreLog::scoreLogWithLanguage(2);
            row.setDate(QDateTime(today.addDays(-n), QTime(12, 0)));
            row.setScore(10 * (n + 1));
            row.saveObject();
        }
        return true;
    });
}
