// The first-run tutorial's heaviest slide (drag cards onto the swipe cards: both cards with their
// pictures and texts, their hiding, colours, the header and the button) on a copy of the sample
// course where every morph group finds its elements: the keyframe animator setting every morph
// at one offset of the strip (target: at most 0.5 ms).
#include "FixtureDatabases.h"

#include "shell/ControllerManager.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "shell/onboarding/TutorialIntroViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The words of the drag and swipe cards occur in the conversation's lines and the token exercise.
const QString kRows = QStringLiteral("UPDATE word_sentence_de SET text = 'Tee' WHERE id = 489;"
                                     "UPDATE word_sentence_de SET text = 'Kaffee' WHERE id = 484;"
                                     "UPDATE word_sentence_en SET text = 'cocoa' WHERE id = 489;");

void AnimatorAtOneOffsetOfTheHeaviestSlide(benchmark::State &state)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    manager.setTutorialIntroItems(StartChooseLangViewController::tutorialIntroItems());
    manager.setIsTutorialIntro(true);
    kit::Window window(kit::Device::Class::Phone);
    auto root = std::make_shared<kit::ViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    manager.setRootViewController(root);
    auto tutorial = std::make_shared<TutorialIntroViewController>();
    root->presentViewController(tutorial, false);
    kit::Clock::shared().advance(1);

    kit::KeyframeAnimator &animator = tutorial->contentAnimator();
    tutorial->initializeAnimationsForPage(1);
    const int morphs = animator.animationCount();
    const int w = tutorial->screenWidth();
    int offset = w + w / 2;
    for (auto _ : state) {
        // Two neighbouring points, so that every property changes each time.
        offset = offset == w + w / 2 ? w + w / 2 + 1 : w + w / 2;
        animator.animateToTime(offset);
    }
    state.counters["morphs"] = morphs;
    if (morphs < 20)
        state.SkipWithError("the slide's card groups were not built");
    state.SetLabel("target: at most 0.5 ms");
    tutorial.reset();
    manager.resetForTesting();
    root.reset();
}
BENCHMARK(AnimatorAtOneOffsetOfTheHeaviestSlide)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    const int status = runBenchmarks(argc, argv, [&] {
        if (!openSampleCourseWithRows(folder.path(), kRows, 1, 2))
            return false;
        MultiLang::setDefaultResourcesProvider([](qint64) { return true; });
        return true;
    });
    ZivSQLiteHelper::closeDatabase();
    return status;
}
