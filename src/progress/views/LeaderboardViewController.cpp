#include "progress/views/LeaderboardViewController.h"

LeaderboardViewController::LeaderboardViewController() : PlaceholderViewController(QStringLiteral("SLIDE_LEADERBOARD"))
{
    setShowsCloseButton(false);
}
