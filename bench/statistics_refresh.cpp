// The statistics tab's refresh on a phone, its main-thread part: the per-language rows read again,
// the brain map, the bubbles and the chart made anew, the profile texts and figures set, with 2,000
// learned words in three languages and nothing left to compute. The fades and entrances run
// afterwards, outside the measure. Target at most 16 ms.
#include "FixtureDatabases.h"

#include "progress/views/StatisticsProfileViewController.h"
#include "store/CoachMark.h"
#include "store/Util.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLanguages[] = {2, 4, 5};
constexpr int kWords = 2000;

// Learned words and phrases of finished lessons whose words are all computed.
bool addLearnedWords()
{
    ZivSQLiteHelper::Transaction transaction;
    bool ok = transaction.isActive();
    for (int i = 0; ok && i < kWords; ++i) {
        const int language = kLanguages[i % 3];
        ok = ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO learned_word (target_language_id, text) VALUES (?, ?)"),
                                            {language, QStringLiteral("wort%1").arg(i)}});
        if (ok && i % 4 == 0)
            ok = ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO learned_phrase (target_language_id, word_id, is_phrase) VALUES (?, ?, 1)"),
                                                {language, 100000 + i}});
    }
    for (int language : kLanguages)
        for (int lesson : {11, 12, 13})
            ok = ok && ZivSQLiteHelper::executeQuery(
                           {QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id, text_resources_computed) "
                                           "VALUES (?, 1, ?, 1)"),
                            {lesson, language}});
    return ok && transaction.commit();
}

void StatisticsRefresh(benchmark::State &state)
{
    kit::Window window(kit::Device::Class::Phone);
    auto screen = std::make_shared<StatisticsProfileViewController>();
    screen->setTabBarHeight(49);
    screen->setIsSelected(true);
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    kit::Clock::shared().advance(1);
    for (auto _ : state) {
        screen->updateViews();
        state.PauseTiming();
        kit::Clock::shared().advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 16 ms");
}
BENCHMARK(StatisticsRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2, [](const QString &) {
        UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
        if (!addLearnedWords()) {
            std::fprintf(stderr, "cannot add the learned words\n");
            return false;
        }
        for (int hint : {StatisticsProfileViewController::kBrainDotCoachMark, StatisticsProfileViewController::kBrainSliderCoachMark}) {
            CoachMark seen = CoachMark::getCoachMarkById(hint);
            seen.setDone(true);
            seen.saveObject();
        }
        return true;
    });
}
