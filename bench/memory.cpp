// The app's resident size (VmRSS of /proc/self/status) on a phone: once the home screen of a
// returning learner is shown (the app launched as it starts, its first frame drawn at scale 2;
// target at most 150 MB), and after ten lessons in a row started from it (the sample course's first
// category, every page of each shown and left for the next, the lesson then closed back to the
// home screen; target: less than 10 MB more). The pages are shown, not answered, so no result
// screen comes between two lessons.
//
// One run of the benchmark is the whole measure; its counters are the figures. Run it on its own:
// the resident size is the process's, and another benchmark in the same process would add to it.
#include "FixtureDatabases.h"
#include "LessonPages.h"

#include "AppServices.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/Clock.h"
#include "kit/images/Image.h"
#include "kit/screens/Application.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <malloc.h>
#include <vector>

namespace {

AppDelegate *gDelegate = nullptr;
double gAfterHome = -1;

// The heap in use (every arena's allocated blocks and the large blocks mapped on their own), in
// megabytes: what the app holds, without what the allocator keeps of freed memory.
double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void TenLessonsInARow(benchmark::State &state)
{
    kit::Window *window = gDelegate->window();
    const kit::ViewController::Ptr home = window->rootViewController()->shared_from_this();
    const QList<int> lessons = lessonpages::lessonsOfCategory(1);
    // Every page's container, by a guarded pointer: those still alive after their lesson closed were
    // kept by something. (A weak pointer would keep each page's memory block, made with its
    // control block, allocated until the end: 0.08 MB the app does not hold.)
    std::vector<QPointer<kit::ViewController>> containers;
    // And the views each page built or showed (its own view, header, progress bar, button, the
    // exercise screen's view): those alive after the lessons closed were leaked.
    std::vector<QPointer<kit::View>> views;
    // Their room is taken before the measuring starts, so that it does not grow with the lessons.
    containers.reserve(256);
    views.reserve(2048);
    double after = 0, trimmed = 0, anonAfterHome = residentMegabytes("RssAnon:"), anonAfter = 0;
    const double heapAfterHome = heapInUseMegabytes();
    double heapAfterFirst = 0, heapAfter = 0;
    int pages = 0;
    const auto keep = [&] {
        if (MainLessonViewController *page = lessonpages::currentPage(home.get())) {
            containers.emplace_back(page);
            for (kit::View *view : std::initializer_list<kit::View *>{page->view(), page->viewContainer(), page->headerBlur(), page->progressView(),
                                                                      page->buttonContinue(), page->imageViewBackground()})
                views.emplace_back(view);
            if (LessonViewController *screen = page->lessonViewController())
                views.emplace_back(screen->view());
        }
    };
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            lessonpages::startLesson(home, 1, lessons.value(i % std::max<qsizetype>(1, lessons.size()), 11));
            kit::Clock::shared().advance(2);
            window->renderImage();
            keep();
            ++pages;
            while (lessonpages::nextPage(home.get())) {
                kit::Clock::shared().advance(1.5);
                window->renderImage();
                keep();
                ++pages;
            }
            lessonpages::endLesson(home.get());
            window->renderImage();
            if (i == 0)
                heapAfterFirst = heapInUseMegabytes();
            state.counters[QStringLiteral("rss_after_lesson_%1_mb").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString()] = residentMegabytes();
        }
        after = residentMegabytes();
        anonAfter = residentMegabytes("RssAnon:");
        heapAfter = heapInUseMegabytes();
        // What the allocator still holds of freed memory, handed back: what stays is in use.
        malloc_trim(0);
        trimmed = residentMegabytes();
    }
    state.counters["rss_after_home_mb"] = gAfterHome;
    state.counters["rss_after_ten_lessons_mb"] = after;
    state.counters["growth_mb"] = after - gAfterHome;
    state.counters["growth_after_trim_mb"] = trimmed - gAfterHome;
    // The growth without the pages of files read for the first time (libraries, fonts, the course).
    state.counters["growth_anonymous_mb"] = anonAfter - anonAfterHome;
    // The heap the app holds: after the first lesson (what it keeps once: caches) and over the
    // nine lessons after it (what each lesson would leave behind).
    state.counters["heap_growth_first_lesson_mb"] = heapAfterFirst - heapAfterHome;
    state.counters["heap_growth_lessons_2_to_10_mb"] = heapAfter - heapAfterFirst;
    // And all of it once the ten lessons closed: what the home screen holds more than before them.
    state.counters["heap_growth_mb"] = heapAfter - heapAfterHome;
    // What of the heap is the named pictures' cache (the interface's pictures; bounded by
    // kit::Image::kDefaultCacheLimit).
    state.counters["named_pictures_cached_mb"] = double(kit::Image::cacheBytes()) / (1024.0 * 1024.0);
    // And the content database's cached results (about 1 MB at most: ZivSQLiteHelper::contentCacheBytes).
    state.counters["content_rows_cached_mb"] = double(ZivSQLiteHelper::contentCacheBytes()) / (1024.0 * 1024.0);
    state.counters["pages_shown"] = pages;
    state.counters["page_views_alive_after_close"] = double(std::count_if(views.begin(), views.end(), [](const auto &view) { return !view.isNull(); }));
    state.counters["page_screens_alive_after_close"] =
        double(std::count_if(containers.begin(), containers.end(), [](const auto &page) { return !page.isNull(); }));
    state.SetLabel("target: rss_after_home_mb at most 150, growth_mb under 10");
}
BENCHMARK(TenLessonsInARow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // "--prepare DIR": the first start on a new data folder, in a process of its own, so the measured
    // process is a returning learner's start and nothing else.
    const bool prepare = argc >= 3 && qstrcmp(argv[1], "--prepare") == 0;
    QApplication app(argc, argv);
    if (!useSampleCourse())
        return 1;
    QTemporaryDir folder;
    const QString data = prepare ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("Zentra"));
    if (!prepare && QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--prepare"), data}) != 0) {
        std::fprintf(stderr, "the first start failed\n");
        return 1;
    }
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    kit::AppPaths::setDataDirectory(data);
    // Nothing answers there: the launch's requests fail on their own.
    ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:9")));
    AppServices::install();
    if (prepare)
        Util::setTutorialCompleted(true);
    AppDelegate delegate;
    gDelegate = &delegate;
    kit::Application::shared().launch(&delegate, {});
    if (!delegate.window())
        return 1;
    clock.advance(2);
    delegate.window()->renderImage();
    QThreadPool::globalInstance()->waitForDone();
    clock.advance(2);
    if (prepare) {
        kit::Application::shared().terminate();
        QThreadPool::globalInstance()->waitForDone();
        return 0;
    }
    gAfterHome = residentMegabytes();
    lessonpages::prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
