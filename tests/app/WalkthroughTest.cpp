// The whole app, from a new data folder, as a learner walks through it.

#include "WalkthroughSupport.h"

namespace walk {

TEST_F(Walkthrough, ALearnerFromTheFirstStartThroughEveryScreen)
{
    ASSERT_NO_FATAL_FAILURE(firstRun());
    ASSERT_NO_FATAL_FAILURE(homeAndLesson());
    ASSERT_NO_FATAL_FAILURE(practice());
    ASSERT_NO_FATAL_FAILURE(dailyAndTabs());
    ASSERT_NO_FATAL_FAILURE(accounts());
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(offline());
}

} // namespace walk
