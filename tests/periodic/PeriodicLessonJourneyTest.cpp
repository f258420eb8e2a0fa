// A learner's whole way with today's daily lesson: started from the popup, downloaded from the local
// server with the loading bar, played, finished on its result screen, and the popup afterwards
// showing today done with the countdown to tomorrow's lesson.

#include "PeriodicLessonScreenTestSupport.h"

#include "periodic/PeriodicLessonCompleteViewController.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"

#include "kit/controls/CountdownLabel.h"

using namespace periodicscreen;

namespace {
using PeriodicJourney = PeriodicScreenTest;
} // namespace

TEST_F(PeriodicJourney, TodaysLessonIsFetchedPlayedFinishedAndThenShownDone)
{
    setNow(at(2026, 12, 10, 18, 0));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(popup_->isOnStart());
    ASSERT_EQ(popup_->calendar()->circleColorForShownDate(QDate(2026, 12, 10)), PeriodicLessonViewController::todayCircleColor());

    // The archive comes in pieces, so the loading panel and its bar can be seen on the way.
    ASSERT_TRUE(server().setFault(QStringLiteral("/periodic/daily/*"), QStringLiteral("slow-body"), 1,
                                  {{"duration_ms", 400}, {"pieces", 4}}));
    tap(popup_->buttonStart());
    ASSERT_TRUE(settleOn(clock_, [&] { return popup_->isOnInProgress(); }));
    double widest = 0;
    ASSERT_TRUE(settleOn(clock_, [&] {
        widest = std::max(widest, popup_->loadingBarIndicator()->frame().width());
        return presentedLesson() != nullptr || !kit::AlertView::visibleAlerts().empty();
    }));
    EXPECT_GT(widest, 0) << "the bar moved with the download";
    MainLessonViewController *lesson = presentedLesson();
    ASSERT_TRUE(lesson);
    EXPECT_FALSE(popup_->isOnInProgress());
    EXPECT_TRUE(PeriodicLessonController::isLocalLessonWithType(0, QStringLiteral("2026-12-10")));
    clock_.advance(1);

    // The learner reaches the end of the lesson: its completion is recorded and its result shows.
    lesson->goLessonComplete();
    clock_.advance(1);
    auto *result = qobject_cast<PeriodicLessonCompleteViewController *>(lesson->presentedViewController());
    ASSERT_TRUE(result);
    EXPECT_TRUE(popup_->periodicLessonController()->isDailyLessonCompletedForDate(QStringLiteral("2026-12-10")));

    // The new words fly into the word cloud; out of it, the sequence runs. Continue leaves (the
    // week is not complete).
    clock_.advance(LessonCompleteViewController::kStepDelay + 8);
    if (!result->resultSequenceStarted()) {
        WordCloudBackgroundView *cloud = result->wordsBrainMapView()->wordCloudBackgroundViewObject();
        ASSERT_TRUE(cloud) << "the word cloud, or the sequence at once without new words";
        cloud->dismissWordCloud();
    }
    ASSERT_TRUE(advanceUntil(clock_, [&] { return result->resultSequenceStarted(); }, 5, 0.01));
    clock_.advance(12);
    tap(result->buttonContinue());
    ASSERT_TRUE(advanceUntil(clock_, [&] { return host_->presentedViewController() == nullptr; }, 5, 0.1)) << "the lesson flow unwound";
    clock_.advance(1);

    // Back on the popup: today is green, the done panel counts down to midnight.
    const QColor todayShown = popup_->calendar()->circleColorForShownDate(QDate(2026, 12, 10));
    EXPECT_NE(todayShown, PeriodicLessonViewController::todayCircleColor()) << "no longer today's orange";
    EXPECT_EQ(todayShown, popup_->getColorForDate(QDate(2026, 12, 10), false, false)) << "the done colour, drawn anew";
    EXPECT_TRUE(popup_->isOnRedo());
    EXPECT_TRUE(popup_->isCountdownShown());
    EXPECT_TRUE(popup_->countdown()->isCounting());
    EXPECT_NEAR(popup_->countdown()->remainingTime(), 6 * 3600 - 3, 30);
}
