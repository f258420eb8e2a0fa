// The chatbot screen on the built sample course. Opening: the waiter's screen made and its view
// loaded on a phone (every view built and laid out, the hints read, the started count saved, the
// introduction prepared) with the blurred background already kept as a file. Target at most 16 ms.
// The first visit's blur: the waiter's background blurred as the screen does it on a pad (at the
// size filling the screen, radius 60, the wash, saturation 1.2). Target at most 150 ms. Both in main-thread CPU time.
#include "FixtureDatabases.h"

#include "chatbot/ChatBotViewController.h"
#include "shell/SuperViewController.h"
#include "toolkit/graphics/ImageKVXUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWaiter = 2;

std::shared_ptr<ChatBotViewController> makeScreen()
{
    auto screen = std::make_shared<ChatBotViewController>();
    screen->setChatBotId(kWaiter);
    return screen;
}

void ChatBotOpenWithCachedBlur(benchmark::State &state)
{
    kit::Device::setCurrent(kit::Device::Class::Phone);
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    // The first opening blurs the background and keeps it; the ones measured read the file.
    measureViewLoads(state, makeScreen);
    state.SetLabel("target: at most 16 ms");
}
BENCHMARK(ChatBotOpenWithCachedBlur)->Unit(benchmark::kMillisecond);

void ChatBotFirstVisitBlurPad(benchmark::State &state)
{
    kit::Device::setCurrent(kit::Device::Class::Pad);
    SuperViewController finder;
    finder.setCategoryId(1);
    // As the screen blurs it: the picture at the size that fills the pad's screen.
    const kit::Image background =
        KVXUtilities::imageFillingSize(finder.getBackgroundImageForChatBotWithId(kWaiter), kit::Device::screenSize());
    if (background.isNull()) {
        state.SkipWithError("the waiter's background is missing: build course_media");
        return;
    }
    const QColor tint(36, 38, 41, qRound(0.4 * 255));
    for (auto _ : state)
        benchmark::DoNotOptimize(KVXUtilities::blurredImageWithRadius(background, 60, tint, 1.2));
    state.SetLabel("target: at most 150 ms");
}
BENCHMARK(ChatBotFirstVisitBlurPad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, pastFirstRun);
}
