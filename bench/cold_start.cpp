// The app's cold start for a returning learner: a new process, from its start to the first frame
// of the home screen drawn at scale 2 (offscreen), on the data folder of an earlier start, the
// search-index rebuild and the launch's requests left to run after the frame. Its yardstick,
// measured in the same run: a new process of the same executable that shows an empty window the
// same way (the device's window, made key and visible, its first frame drawn at scale 2), plus two
// SQLCipher key derivations (the content and the user database opened and read once each, as the
// launch does). Target: the cold start takes at most 2.5 times the yardstick.
//
// Each process is this executable started again with "--child app|window DATA_DIR"; it prints
// "frame" once the frame is drawn and ends at once. The time is the parent's, from the start of the
// process to that line. The operating system's file cache is warm (the files were read before):
// cold means a new process, not a cold disk.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "server/ServerAddresses.h"
#include "shell/AppDelegate.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/screens/Application.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString gDataDir;
QString gHomeDir;

// ---- The child processes ---------------------------------------------------------------------

void frameDrawn()
{
    std::fputs("frame\n", stdout);
    std::fflush(stdout);
}

// As the app's main does it, with the launch's requests pointed where nothing answers (they fail on
// their own, after the frame). "prepare" is the first start that makes the databases and passes
// the first run; it ends the app properly so everything is stored.
int runApp(const QString &dataDir, bool prepare, int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentra"));
    QApplication::setOrganizationName(QStringLiteral("Zentra"));
    kit::Device::setCurrent(kit::Device::Class::Phone);
    kit::AppPaths::setDataDirectory(dataDir);
    ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:9")));
    AppServices::install();
    if (prepare)
        Util::setTutorialCompleted(true);
    AppDelegate delegate;
    kit::Application::shared().launch(&delegate, {});
    if (!delegate.window())
        return 1;
    const QImage &frame = delegate.window()->renderImage();
    frameDrawn();
    // To look at the frame measured: ZENTRA_BENCH_FRAME=FILE.png.
    if (!qEnvironmentVariableIsEmpty("ZENTRA_BENCH_FRAME"))
        frame.save(qEnvironmentVariable("ZENTRA_BENCH_FRAME"), "PNG");
    if (!prepare)
        std::_Exit(0);
    kit::Application::shared().terminate();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

int runEmptyWindow(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentra"));
    QApplication::setOrganizationName(QStringLiteral("Zentra"));
    kit::Device::setCurrent(kit::Device::Class::Phone);
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    window.renderImage();
    frameDrawn();
    std::_Exit(0);
}

// ---- The parent --------------------------------------------------------------------------------

// Starts this executable with `arguments`; the seconds from the start to its "frame" line, or a
// negative number when it never came.
double timeChild(const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Whatever the app keeps outside its data folder stays in the benchmark's folder.
    environment.insert(QStringLiteral("HOME"), gHomeDir);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), gHomeDir + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), gHomeDir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), gHomeDir + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), gHomeDir + QStringLiteral("/runtime"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    while (!out.contains("frame\n")) {
        if (!child.waitForReadyRead(30000))
            break;
        out += child.readAllStandardOutput();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    child.waitForFinished(30000);
    return out.contains("frame\n") ? seconds : -1;
}

// One SQLCipher key derivation: a new connection to the encrypted file, keyed, read once.
double timeKeyDerivation(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    QElapsedTimer timer;
    timer.start();
    sqlite::Database database;
    if (!database.open(path, QByteArray(ZivSQLiteHelper::kPassphrase)) || !database.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    database.close();
    return seconds;
}

void ColdStartToHomeScreenFirstFrame(benchmark::State &state)
{
    const QString content = kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName());
    kit::AppPaths::setDataDirectory(gDataDir);
    const QString user = ZivSQLiteHelper::userDatabasePath();
    double app = 0, window = 0, keys = 0;
    for (auto _ : state) {
        const double appSeconds = timeChild({QStringLiteral("--child"), QStringLiteral("app"), gDataDir});
        const double windowSeconds = timeChild({QStringLiteral("--child"), QStringLiteral("window"), gDataDir});
        const double keySeconds = timeKeyDerivation(content) + timeKeyDerivation(user);
        if (appSeconds < 0 || windowSeconds < 0 || keySeconds < 0) {
            state.SkipWithError("a child process drew no frame, or a database did not open");
            break;
        }
        state.SetIterationTime(appSeconds);
        app += appSeconds;
        window += windowSeconds;
        keys += keySeconds;
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["empty_window_ms"] = 1000 * window / n;
        state.counters["two_key_derivations_ms"] = 1000 * keys / n;
        state.counters["yardstick_ms"] = 1000 * (window + keys) / n;
        state.counters["ratio"] = app / (window + keys);
    }
    state.SetLabel("target: ratio at most 2.5 (cold start / (empty window + two key derivations))");
}
BENCHMARK(ColdStartToHomeScreenFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "window") == 0)
            return runEmptyWindow(argc, argv);
        return runApp(QString::fromLocal8Bit(argv[3]), std::strcmp(argv[2], "prepare") == 0, argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!useSampleCourse())
        return 1;
    QTemporaryDir folder;
    gDataDir = folder.filePath(QStringLiteral("Zentra"));
    gHomeDir = folder.filePath(QStringLiteral("home"));
    // The first start: it makes the databases and ends the first run; the measured starts are later ones.
    if (timeChild({QStringLiteral("--child"), QStringLiteral("prepare"), gDataDir}) < 0) {
        std::fprintf(stderr, "the first start drew no frame\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
