// Opening a lesson of the built sample course: its quiz links, page 0's quiz row and exercise
// screen from the factory, and the container's view with the exercise placed (a stand-in exercise
// screen). Cold: databases reopened and the content caches emptied (target: at most 50 ms); warm:
// the same again (target: at most 16 ms).
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "lesson/LessonViewController.h"
#include "lesson/MainLessonViewController.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"

#include "kit/foundation/AppPaths.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QTemporaryDir *gFolder = nullptr;

void openLessonEleven()
{
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(1, 11, true);
    container->setLessonIndex(1);
    benchmark::DoNotOptimize(container->view());
    ControllerManager::sharedManager().resetControllers();
}

void OpenALessonCold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ZivSQLiteHelper::closeDatabase();
        ZivSQLiteHelper::initializeSQLiteDBForUser(false);
        ZivSQLiteHelper::initializeSQLiteDBForUser(true);
        state.ResumeTiming();
        openLessonEleven();
    }
    state.SetLabel("target: at most 50 ms");
}
BENCHMARK(OpenALessonCold)->Unit(benchmark::kMillisecond);

void OpenALessonWarm(benchmark::State &state)
{
    openLessonEleven();
    for (auto _ : state)
        openLessonEleven();
    state.SetLabel("target: at most 16 ms");
}
BENCHMARK(OpenALessonWarm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    gFolder = &folder;
    if (!openSampleCourse(folder.path(), 1, 2))
        return 1;
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
        ControllerManager::registerExerciseMaker(code, [](int type, const QVariantMap &item) {
            auto screen = std::make_shared<LessonViewController>();
            screen->setQuizType(type);
            screen->setQuizItem(item);
            return std::static_pointer_cast<kit::ViewController>(screen);
        });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ZivSQLiteHelper::closeDatabase();
    return 0;
}
