// The frames of the two busiest motions on a phone at scale 2, each frame 1/60 s of virtual time:
// the home screen paged by a finger (a drag of 240 points over 12 frames, then the canvas settling
// onto the next page for a second; five pages forward and five back), and a lesson of the sample
// course moving page by page (each next page's container presented over the last, a second of
// frames from the move on). Target: the 99th percentile of the frames' render time at most 8 ms.
//
// A frame's render time is the window drawing what changed into its image at scale 2
// (kit::Window::renderImage), as the window itself measures it (lastRenderMilliseconds).
// "frame_work" also counts the clock's step before it (animations, layout and the app's timers).
#include "FixtureDatabases.h"
#include "LessonPages.h"

#include "home/MainViewController.h"
#include "server/UserManager.h"

#include "kit/foundation/Clock.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Steps the clock by one frame and draws it; the render time goes to `render`, the whole frame's to
// `work`.
void frame(kit::Window &window, FrameTimes &render, FrameTimes &work)
{
    QElapsedTimer timer;
    timer.start();
    kit::Clock::shared().advance(kFrame);
    const qint64 stepped = timer.nsecsElapsed();
    benchmark::DoNotOptimize(window.renderImage().constBits());
    render.add(window.lastRenderMilliseconds());
    work.add(double(stepped) / 1e6 + window.lastRenderMilliseconds());
}

void report(benchmark::State &state, const FrameTimes &render, const FrameTimes &work)
{
    state.counters["frames"] = double(render.ms.size());
    state.counters["render_p50_ms"] = render.percentile(0.5);
    state.counters["render_p99_ms"] = render.percentile(0.99);
    state.counters["render_max_ms"] = render.max();
    state.counters["frames_over_8ms"] = double(std::count_if(render.ms.begin(), render.ms.end(), [](double ms) { return ms > 8; }));
    state.counters["frame_work_p99_ms"] = work.percentile(0.99);
    state.SetLabel("target: render_p99_ms at most 8");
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
    FrameTimes render, work;
    double farthest = 0;
    for (auto _ : state) {
        for (int swipe = 0; swipe < 10; ++swipe) {
            const double direction = swipe < 5 ? -1 : 1; // forward: the finger moves left
            double x = middle - direction * 120;
            driver.touchDown(QPointF(x, 380));
            for (int step = 0; step < 12; ++step) {
                x += direction * 20;
                driver.touchMove(QPointF(x, 380));
                frame(window, render, work);
            }
            driver.touchUp(QPointF(x, 380));
            for (int settle = 0; settle < 60; ++settle)
                frame(window, render, work);
            farthest = std::max(farthest, screen->scrollLayout()->contentOffset().x() / window.bounds().width());
        }
    }
    state.counters["farthest_page"] = farthest;
    state.counters["page_at_end"] = screen->scrollLayout()->contentOffset().x() / window.bounds().width();
    report(state, render, work);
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
    FrameTimes render, work;
    // Where in a transition the slow frames fall: the render time by the frame's place in it.
    std::vector<FrameTimes> byPlace(60);
    int transitions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lessonpages::startLesson(root, 1, lessons.value(0, 11));
        clock.advance(2);
        window.renderImage();
        state.ResumeTiming();
        while (lessonpages::nextPage(root.get())) {
            ++transitions;
            for (int i = 0; i < 60; ++i) {
                frame(window, render, work);
                byPlace[size_t(i)].add(render.ms.back());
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
    report(state, render, work);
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
