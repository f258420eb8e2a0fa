// Verifying and unpacking a downloaded category archive: the MD5 of the file and the unpacking
// together, on the background queue as the downloader does them, beside the unzip command on the
// same file. The main thread keeps turning its event loop meanwhile; the longest pause between
// its turns is reported, so a regression that blocks the screen shows.
#include "kit/foundation/DispatchQueue.h"
#include "server/ResourcesDownloader.h"
#include "store/ArchiveExtractor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

// The largest category archive the build made for the local server.
QString largestArchive()
{
    static const QString found = [] {
        const QString root = QStringLiteral(ZENTRA_BENCH_SERVER_FILES);
        QFile manifest(root + QStringLiteral("/manifest.json"));
        if (!manifest.open(QIODevice::ReadOnly))
            return QString();
        const QJsonObject object = QJsonDocument::fromJson(manifest.readAll()).object();
        const QJsonObject files = object.value(QStringLiteral("files")).toObject();
        QString largest;
        qint64 size = -1;
        for (const QJsonValue &entry : object.value(QStringLiteral("category_resources")).toArray()) {
            const QString file = entry.toObject().value(QStringLiteral("file")).toString();
            const qint64 bytes = files.value(file).toObject().value(QStringLiteral("size")).toInteger();
            if (bytes > size) {
                size = bytes;
                largest = root + QLatin1Char('/') + file;
            }
        }
        return largest;
    }();
    return found;
}

} // namespace

// MD5 and unpacking on the background queue while the main thread runs its loop.
static void Md5AndUnpackLargestArchive(benchmark::State &state)
{
    const QString archive = largestArchive();
    if (archive.isEmpty()) {
        state.SkipWithError("no course archive: build the course media first");
        return;
    }
    // The downloader checks the bytes it received, then unpacks the file it wrote.
    QFile file(archive);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    qint64 longestPauseMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir destination;
        state.ResumeTiming();

        std::atomic<bool> done{false};
        std::atomic<bool> succeeded{false};
        kit::DispatchQueue::background().async([&] {
            const bool checked = !data.isEmpty() && !QCryptographicHash::hash(data, QCryptographicHash::Md5).isEmpty();
            succeeded = checked && ArchiveExtractor::extractArchive(archive, destination.path()).succeeded();
            done = true;
        });
        // The main thread: a 2 ms tick, as a screen's timers would run.
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(2);
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        QEventLoop loop;
        while (!done) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            longestPauseMs = std::max(longestPauseMs, sinceTurn.restart());
        }
        if (!succeeded)
            state.SkipWithError("the archive did not unpack");
    }
    state.counters["main_longest_pause_ms"] = double(longestPauseMs);
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}
BENCHMARK(Md5AndUnpackLargestArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same archive by the unzip command (process start included), for comparison.
static void UnzipCommandLargestArchive(benchmark::State &state)
{
    const QString archive = largestArchive();
    if (archive.isEmpty()) {
        state.SkipWithError("no course archive: build the course media first");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir destination;
        state.ResumeTiming();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), destination.path()});
        unzip.waitForFinished(60000);
        if (unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
            state.SkipWithError("the unzip command failed");
    }
}
BENCHMARK(UnzipCommandLargestArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
