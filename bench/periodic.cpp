// The periodic lessons: writing, checking and unpacking the largest daily archive of the sample
// course, as the controller does it where the download's data arrive.
#include "BenchMain.h"

#include "periodic/PeriodicLessonController.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The largest daily archive the course build made for the local server.
QString largestDailyArchive()
{
    const QDir folder(QStringLiteral(ZENTRA_BENCH_SERVER_FILES) + QStringLiteral("/periodic/daily"));
    const QStringList archives = folder.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Size);
    return archives.isEmpty() ? QString() : folder.absoluteFilePath(archives.first());
}

void PeriodicArchiveWriteCheckAndUnpack(benchmark::State &state)
{
    QFile file(largestDailyArchive());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no daily archive: build course_media first");
        return;
    }
    const QByteArray data = file.readAll();
    const QString checksum = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        const auto outcome = PeriodicLessonController::storeArchive(data, checksum, folder->filePath(QStringLiteral("data.zip")), folder->path());
        state.PauseTiming();
        folder.reset(); // removing the unpacked files is not part of it
        state.ResumeTiming();
        if (outcome.errorCode != 0) {
            state.SkipWithError("the archive did not unpack");
            return;
        }
    }
    state.SetLabel(QStringLiteral("%1 KB; target: at most 50 ms").arg(data.size() / 1024).toStdString());
}
BENCHMARK(PeriodicArchiveWriteCheckAndUnpack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The controller logs every step; the measurement should not time the terminal.
    qSetMessagePattern(QString());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return runBenchmarks(argc, argv);
}
