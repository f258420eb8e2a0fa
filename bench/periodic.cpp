// The periodic lessons: building the popup's daily tab (the month calendar's day colours and the
// strip of week rings, both through the completed-daily-lessons cache), and checking and unpacking
// the largest daily archive of the sample course, as the controller does once the download has
// written it.
#include "FixtureDatabases.h"

#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/views/CalendarView.h"
#include "kit/views/Window.h"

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

// A learner who did most daily lessons of the last months.
void completeMostDays()
{
    const QDate today = kit::Clock::shared().currentDateTime().date();
    for (int back = 0; back < 120; ++back) {
        if (back % 5 == 3)
            continue;
        DailyLessonCompleted row;
        row.setTargetLanguage(int(MultiLang::getTargetLanguage()));
        row.setDate(KVXUtilities::getDailyLessonDateString(QDateTime(today.addDays(-back), QTime(12, 0))));
        row.setFinishedCount(1);
        row.saveObject();
    }
}

// The daily tab as it is built anew (on appearing, after a lesson, at a language change): the
// calendar asks for its 42 day colours and the strip builds its five months of week rings, with
// the cache emptied first (as a sync or a language change leaves it) or kept from the last build.
void PeriodicDailyTabBuild(benchmark::State &state)
{
    kit::Device::setCurrent(kit::Device::Class::Phone);
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    completeMostDays();
    auto popup = std::make_shared<PeriodicLessonViewController>();
    window.setRootViewController(popup);
    benchmark::DoNotOptimize(popup->view());
    kit::Clock::shared().advance(1);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            state.PauseTiming();
            CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
            state.ResumeTiming();
        }
        popup->calendar()->reloadData();
        popup->initCalendarWeeksProgressPages();
    }
    state.SetLabel("target: at most 8 ms");
}
// warm_cache 0: the cache emptied before each build; 1: the answers kept from the build before.
BENCHMARK(PeriodicDailyTabBuild)->ArgName("warm_cache")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
        // The download writes the file and takes its digest as the bytes arrive: not part of it.
        auto folder = std::make_unique<QTemporaryDir>();
        const QString path = folder->filePath(QStringLiteral("data.zip"));
        QFile downloaded(path);
        if (!downloaded.open(QIODevice::WriteOnly) || downloaded.write(data) != data.size()) {
            state.SkipWithError("the archive could not be written");
            return;
        }
        downloaded.close();
        DownloadedFile written;
        written.size = data.size();
        written.md5 = checksum;
        state.ResumeTiming();
        const auto outcome = PeriodicLessonController::storeArchive(written, checksum, path, folder->path());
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
    return runSampleCourseBenchmarks(argc, argv, 2, 1, [](const QString &folder) {
        const bool ready = pastFirstRun(folder);
        // The controller logs every step; the measurement should not time the log's writing.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return ready;
    });
}
