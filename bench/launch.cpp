// The app's launch on the sample course, warm (the data folder of an earlier start, a returning
// learner): from the launch to the first frame of the home screen drawn, target at most 300 ms. The
// search-index rebuild runs on a background queue and is waited for outside the timing.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerManager.h"
#include "store/Util.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/screens/Application.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

namespace {

void endRun()
{
    kit::Application::shared().terminate();
    kit::Application::shared().resetForTesting();
    UserManager::sharedManager().reset();
    ControllerManager::sharedManager().resetForTesting();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void LaunchToFirstFrameWarm(benchmark::State &state)
{
    for (auto _ : state) {
        AppDelegate delegate;
        kit::Application::shared().launch(&delegate, {});
        const QImage frame = delegate.window()->renderImage();
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        endRun();
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 300 ms");
}
BENCHMARK(LaunchToFirstFrameWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!useSampleCourse())
        return 1;
    kit::AppPaths::setDataDirectory(folder.path());
    // Nothing answers there: the launch's requests fail on their own, after the frame.
    ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:9")));
    AppServices::install();
    Util::setTutorialCompleted(true);
    {
        // The first start creates the databases: the runs measured are the later ones.
        AppDelegate delegate;
        kit::Application::shared().launch(&delegate, {});
        endRun();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
