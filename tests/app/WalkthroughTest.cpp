// The whole app as a learner walks through it, a section a test so that the sections run side by
// side and a failure names its section. A section starts from the state it needs, reached through
// the app's own operations: a new data folder, or a returning learner of English from Spanish
// (launchReturning) who has played what the section builds on. Where a section's point is the
// hand-over from another (the home screen as the first run leaves it; a restart after a log-in),
// the two run in one test.

#include "WalkthroughSupport.h"

namespace walk {

// New data folder -> first-run screen, intro, tutorial -> the home screen it leaves, where a
// lesson is played from a pin.
TEST_F(Walkthrough, FirstRunToTheFirstLesson)
{
    ASSERT_NO_FATAL_FAILURE(firstRun());
    ASSERT_NO_FATAL_FAILURE(playLessonFrom(kFood));
}

TEST_F(Walkthrough, HomeAndLessons)
{
    ASSERT_NO_FATAL_FAILURE(launchReturning());
    ASSERT_NO_FATAL_FAILURE(homeAndLesson());
}

TEST_F(Walkthrough, PracticeBeyondLessons)
{
    ASSERT_NO_FATAL_FAILURE(launchReturning());
    ASSERT_NO_FATAL_FAILURE(practice());
}

TEST_F(Walkthrough, DailyLessonAndTabs)
{
    ASSERT_NO_FATAL_FAILURE(launchReturning());
    ASSERT_NO_FATAL_FAILURE(dailyAndTabs());
}

// A guest with a lesson played signs up, out and in again, then restarts the app logged in.
TEST_F(Walkthrough, AccountsThenRestart)
{
    ASSERT_NO_FATAL_FAILURE(launchReturning());
    ASSERT_NO_FATAL_FAILURE(playLessonFrom(kFood));
    ASSERT_NO_FATAL_FAILURE(accounts());
    ASSERT_NO_FATAL_FAILURE(restart());
}

TEST_F(Walkthrough, OfflineAndBack)
{
    ASSERT_NO_FATAL_FAILURE(launchReturning());
    ASSERT_NO_FATAL_FAILURE(offline());
}

} // namespace walk
