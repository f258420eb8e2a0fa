// Storing a leaderboard reply: 100 players learning three languages each, merged into their stored
// twins, with the pruning of the filter's entries against five other stored filters (target: at
// most 50 ms a reply). The replies alternate between two sets of players that share half of them,
// so every pass prunes 50 entries and keeps or deletes their players.
#include "FixtureDatabases.h"

#include "progress/LeaderboardFilter.h"
#include "server/UserManager.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

LeaderboardFilter filterOf(int scope, int language, std::optional<QDate> date)
{
    LeaderboardFilter filter;
    filter.setScope(scope);
    filter.setTargetLanguage(language);
    filter.setDate(date);
    return filter;
}

// 100 ranked players from `first` on, each learning Korean, English and Spanish.
QJsonArray replyOf(int first)
{
    QJsonArray rows;
    for (int i = 0; i < 100; ++i) {
        rows.append(QJsonObject{{QStringLiteral("id"), first + i},
                                {QStringLiteral("muid"), QStringLiteral("player-%1").arg(first + i)},
                                {QStringLiteral("country"), QStringLiteral("DE")},
                                {QStringLiteral("name"), QStringLiteral("Player %1").arg(first + i)},
                                {QStringLiteral("picture"), false},
                                {QStringLiteral("me"), i == 57 ? 1 : 0},
                                {QStringLiteral("rank"), i + 1},
                                {QStringLiteral("score"), 10000 - i},
                                {QStringLiteral("languages"), QJsonArray{14, 1, 4}}});
    }
    return rows;
}

void StoreAHundredPlayerReply(benchmark::State &state)
{
    const LeaderboardFilter filter = filterOf(2, 14, std::nullopt);
    int pass = 0;
    for (auto _ : state) {
        const auto entries = UserManager::saveLeaderboardRows(filter, replyOf(pass++ % 2 == 0 ? 0 : 50));
        if (!entries || entries->size() != 100)
            state.SkipWithError("the reply was not stored");
    }
    state.SetLabel("target: at most 50 ms");
}
BENCHMARK(StoreAHundredPlayerReply)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] {
        static QTemporaryDir folder;
        if (!useFixtureApp(folder.path()))
            return false;
        // Five other filters, each naming 100 players, some of them those of the measured filter.
        const QList<LeaderboardFilter> others{filterOf(1, 14, std::nullopt), filterOf(2, 14, QDate(2026, 11, 1)),
                                              filterOf(2, 1, std::nullopt), filterOf(0, 0, std::nullopt), filterOf(2, 14, QDate(2026, 12, 1))};
        int first = 25;
        for (const LeaderboardFilter &other : others) {
            if (!UserManager::saveLeaderboardRows(other, replyOf(first)))
                return false;
            first += 40;
        }
        return true;
    });
}
