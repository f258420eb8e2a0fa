// The frames of the two busiest motions on a phone at scale 2, each frame 1/60 s of virtual time:
// the home screen paged by a finger (a drag of 240 points over 12 frames, then the canvas settling
// onto the next page for a second; five pages forward and five back), and a lesson of the sample
// course moving page by page (each next page's container presented over the last, a second of
// frames from the move on). Target: the 99th percentile of the frames' render time at most twice
// that of the anchor, the same screen as a Qt Quick scene drawn by Qt Quick's software renderer
// through the same motion in the same run (QuickAnchor.h; built when Qt Quick is found).
//
// A frame's render time is the window drawing what changed into its image at scale 2
// (kit::Window::renderImage), as the window itself measures it (lastRenderMilliseconds).
// "frame_work" also counts the clock's step before it (animations, layout and the app's timers);
// "process_cpu_per_frame" is the CPU time the whole process spent on the same step and render, all
// threads (Qt's raster thread pool among them).
// An anchor frame's render time is Qt Quick's polish, sync and render of the scene into its image.
//
// ZENTRA_BENCH_ANCHOR_FRAMES=FOLDER saves one frame of each case as the app and the anchor drew
// it (FOLDER/<case>_app.png, FOLDER/<case>_anchor.png), to see that the two show the same screen.
#include "FixtureDatabases.h"
#include "LessonPages.h"

#include "home/MainViewController.h"
#include "server/UserManager.h"

#include "kit/foundation/Clock.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include "QuickAnchor.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <benchmark/benchmark.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The frame of each case saved when ZENTRA_BENCH_ANCHOR_FRAMES is set: one in mid motion.
constexpr size_t kSavedFrame = 30;

QString savedFramesFolder() { return qEnvironmentVariable("ZENTRA_BENCH_ANCHOR_FRAMES"); }

void saveFrame(const char *name, const QImage &image)
{
    const QString folder = savedFramesFolder();
    if (QDir().mkpath(folder))
        image.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// The anchor's frames beside the app's: its render times, the drawn items of its (largest) scene,
// and why there is none when there is none.
struct AnchorFrames
{
    FrameTimes render;
    int drawnItems = 0;
    QString missing;
};

// A scene of the window as it stands, drawn once (as the window was before the frames measured);
// null, with the reason in `anchor.missing`, when Qt Quick cannot draw it.
std::unique_ptr<quickanchor::Scene> anchorScene(kit::Window &window, AnchorFrames &anchor)
{
    auto scene = std::make_unique<quickanchor::Scene>(window.bounds().size(), window.scale());
    if (!scene->error().isEmpty()) {
        anchor.missing = scene->error();
        return nullptr;
    }
    scene->addMissing(*window.view()->layer());
    scene->render();
    return scene;
}

// The CPU time of the whole process so far, in milliseconds: every thread counts, Qt's raster
// thread pool (which fills large areas in parallel) included.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The app's frames: render time, the whole frame's time, and the process's CPU time per frame.
struct AppFrames
{
    FrameTimes render;
    FrameTimes work;
    FrameTimes cpu;
};

// Steps the clock by one frame and draws it.
void frame(kit::Window &window, AppFrames &app)
{
    const double cpuBefore = processCpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    kit::Clock::shared().advance(kFrame);
    const qint64 stepped = timer.nsecsElapsed();
    benchmark::DoNotOptimize(window.renderImage().constBits());
    app.cpu.add(processCpuMilliseconds() - cpuBefore);
    app.render.add(window.lastRenderMilliseconds());
    app.work.add(double(stepped) / 1e6 + window.lastRenderMilliseconds());
}

void report(benchmark::State &state, const AppFrames &app, const AnchorFrames &anchor)
{
    const FrameTimes &render = app.render;
    const FrameTimes &work = app.work;
    state.counters["frames"] = double(render.ms.size());
    state.counters["render_p50_ms"] = render.percentile(0.5);
    state.counters["render_p99_ms"] = render.percentile(0.99);
    state.counters["render_max_ms"] = render.max();
    state.counters["frames_over_8ms"] = double(std::count_if(render.ms.begin(), render.ms.end(), [](double ms) { return ms > 8; }));
    state.counters["frame_work_p99_ms"] = work.percentile(0.99);
    state.counters["process_cpu_per_frame_p50_ms"] = app.cpu.percentile(0.5);
    state.counters["process_cpu_per_frame_p99_ms"] = app.cpu.percentile(0.99);
    if (anchor.render.ms.empty()) {
        state.SetLabel("target: render_p99_vs_anchor at most 2; no anchor: " + anchor.missing.simplified().toStdString());
        return;
    }
    state.counters["anchor_render_p50_ms"] = anchor.render.percentile(0.5);
    state.counters["anchor_render_p99_ms"] = anchor.render.percentile(0.99);
    state.counters["anchor_items"] = anchor.drawnItems;
    state.counters["render_p99_vs_anchor"] = render.percentile(0.99) / anchor.render.percentile(0.99);
    state.SetLabel("target: render_p99_vs_anchor at most 2");
}

void HomeScreenPagingFrames(benchmark::State &state)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    kit::Window window(kit::Device::Class::Phone);
    auto screen = std::make_shared<MainViewController>();
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    clock.advance(2);
    window.renderImage();
    kit::testing::Driver driver(window);
    const double middle = window.bounds().width() / 2;
    AppFrames app;
    AnchorFrames anchor;
    // Each app frame is followed by the anchor's, its canvas moved to the offset the app's drew.
    std::unique_ptr<quickanchor::Scene> scene = anchorScene(window, anchor);
    const kit::Layer *canvas = screen->scrollLayout()->layer();
    const auto pagingFrame = [&] {
        frame(window, app);
        const bool saved = app.render.ms.size() == kSavedFrame && !savedFramesFolder().isEmpty();
        if (saved)
            saveFrame("paging_app", window.renderImage());
        if (!scene)
            return;
        scene->scroll(canvas, canvas->presentation().bounds.topLeft());
        anchor.render.add(scene->render());
        if (saved)
            saveFrame("paging_anchor", scene->frame());
    };
    double farthest = 0;
    for (auto _ : state) {
        for (int swipe = 0; swipe < 10; ++swipe) {
            const double direction = swipe < 5 ? -1 : 1; // forward: the finger moves left
            double x = middle - direction * 120;
            driver.touchDown(QPointF(x, 380));
            for (int step = 0; step < 12; ++step) {
                x += direction * 20;
                driver.touchMove(QPointF(x, 380));
                pagingFrame();
            }
            driver.touchUp(QPointF(x, 380));
            for (int settle = 0; settle < 60; ++settle)
                pagingFrame();
            farthest = std::max(farthest, screen->scrollLayout()->contentOffset().x() / window.bounds().width());
        }
    }
    state.counters["farthest_page"] = farthest;
    state.counters["page_at_end"] = screen->scrollLayout()->contentOffset().x() / window.bounds().width();
    if (scene)
        anchor.drawnItems = scene->drawnItems();
    report(state, app, anchor);
}
BENCHMARK(HomeScreenPagingFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void LessonPageTransitionFrames(benchmark::State &state)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    kit::Window window(kit::Device::Class::Phone);
    auto root = std::make_shared<kit::ViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    clock.advance(1);
    window.renderImage();
    const QList<int> lessons = lessonpages::lessonsOfCategory(1);
    AppFrames app;
    AnchorFrames anchor;
    // Where in a transition the slow frames fall: the render time by the frame's place in it.
    std::vector<FrameTimes> byPlace(60);
    int transitions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lessonpages::startLesson(root, 1, lessons.value(0, 11));
        clock.advance(2);
        window.renderImage();
        state.ResumeTiming();
        while (true) {
            // The anchor's scene: the page shown before the move, drawn once, as the window had it.
            state.PauseTiming();
            std::unique_ptr<quickanchor::Scene> scene = anchorScene(window, anchor);
            state.ResumeTiming();
            if (!lessonpages::nextPage(root.get()))
                break;
            ++transitions;
            // Each app frame is followed by the anchor's: the next page's items added as the window
            // first drew it (and any added since), its container placed and faded as the app's.
            const kit::Layer *page = lessonpages::currentPage(root.get())->view()->layer();
            for (int i = 0; i < 60; ++i) {
                frame(window, app);
                byPlace[size_t(i)].add(app.render.ms.back());
                const bool saved = transitions == 1 && size_t(i) == kSavedFrame && !savedFramesFolder().isEmpty();
                if (saved)
                    saveFrame("lesson_app", window.renderImage());
                if (!scene)
                    continue;
                state.PauseTiming();
                scene->addMissing(*window.view()->layer());
                scene->place(page, quickanchor::Placement::of(*page));
                anchor.render.add(scene->render());
                anchor.drawnItems = std::max(anchor.drawnItems, scene->drawnItems());
                if (saved)
                    saveFrame("lesson_anchor", scene->frame());
                state.ResumeTiming();
            }
        }
        state.PauseTiming();
        lessonpages::endLesson(root.get());
        state.ResumeTiming();
    }
    state.counters["transitions"] = transitions;
    int slowPlaces = 0;
    for (const FrameTimes &place : byPlace)
        slowPlaces += place.percentile(0.5) > 8 ? 1 : 0;
    // Frames of a transition whose median render time is over 8 ms, and the slowest frame's place.
    state.counters["places_with_median_over_8ms"] = slowPlaces;
    state.counters["slowest_place"] = double(std::max_element(byPlace.begin(), byPlace.end(), [](const FrameTimes &a, const FrameTimes &b) {
                                                 return a.percentile(0.5) < b.percentile(0.5);
                                             }) - byPlace.begin());
    report(state, app, anchor);
}
BENCHMARK(LessonPageTransitionFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 4, [](const QString &folder) {
        pastFirstRun(folder);
        UserManager::sharedManager().createProfileWithTargetLanguage(4, 1);
        lessonpages::prepare();
        return true;
    });
}
