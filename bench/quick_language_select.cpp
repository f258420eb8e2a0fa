// Building the quick language switcher's five cards as it does on every show and hide: the recent
// profiles read, the old cards dropped and five new ones laid out and filled (flag, name, level,
// ring thresholds, points, streak), on the sample course (target: at most 8 ms).
#include "FixtureDatabases.h"

#include "server/Profile.h"
#include "settings/QuickLanguageSelectViewController.h"

#include "kit/foundation/Device.h"

namespace {

std::shared_ptr<QuickLanguageSelectViewController> &switcher()
{
    static std::shared_ptr<QuickLanguageSelectViewController> screen;
    return screen;
}

void BuildFiveLanguageCards(benchmark::State &state)
{
    QuickLanguageSelectViewController &screen = *switcher();
    for (auto _ : state) {
        screen.updateViewsAnimated(false);
        state.PauseTiming();
        if (screen.languageInfoViews().size() != 5)
            state.SkipWithError("not five cards");
        // The dropped cards go as the run loop turns, outside the timing.
        kit::Clock::shared().advance(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 8 ms");
}
BENCHMARK(BuildFiveLanguageCards)->Unit(benchmark::kMillisecond);

// English learning German, with four more languages started at different points and streaks.
bool storeProfiles(const QString &)
{
    const QDate today = kit::Clock::shared().currentDateTime().date();
    const int languages[] = {2, 3, 4, 14, 15};
    for (int i = 0; i < 5; ++i) {
        Profile profile = Profile::profileWithLanguage(languages[i]);
        profile.setDifficultyLevel(1 + i % 3);
        profile.setScore(40 + 90 * i);
        profile.setLevel(1 + i);
        profile.setStreakDate(today.addDays(-i).startOfDay());
        profile.setStreakCount(3 + i);
        if (!profile.saveObject())
            return false;
    }
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
    kit::Device::setCurrent(kit::Device::Class::Phone);
    switcher() = std::make_shared<QuickLanguageSelectViewController>();
    benchmark::DoNotOptimize(switcher()->view());
    return switcher()->languageInfoViews().isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    const int status = runSampleCourseBenchmarks(argc, argv, 1, 2, storeProfiles);
    switcher().reset();
    return status;
}
