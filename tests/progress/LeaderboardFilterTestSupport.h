#pragma once

#include "progress/LeaderboardFilter.h"

#include <QDate>
#include <optional>

namespace leaderboardtest {

// A leaderboard list: category 0 players or 1 countries; type 0 points or 1 streak; scope 0
// friends, 1 the learner's country or 2 global; a target language (0 for all of them); a month,
// or none for all time.
inline LeaderboardFilter filterOf(int category, int type, int scope, int language, std::optional<QDate> date = std::nullopt)
{
    LeaderboardFilter filter;
    filter.setCategory(category);
    filter.setType(type);
    filter.setScope(scope);
    filter.setTargetLanguage(language);
    filter.setDate(date);
    return filter;
}

} // namespace leaderboardtest
