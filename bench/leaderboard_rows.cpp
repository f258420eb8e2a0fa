// One leaderboard row configured as the list configures it while scrolling: the stored player
// read by id, its per-language scores loaded, the small flags, the caption kind and the entry (the
// entry's player read again, its picture and country flag), on a reused row, against a user
// database holding 300 stored players (target: at most 0.5 ms a row).
#include "FixtureDatabases.h"

#include "progress/LeaderboardFilter.h"
#include "progress/LeaderboardUser.h"
#include "progress/views/LeaderboardTableViewCell.h"
#include "server/UserManager.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QList<LeaderboardEntry> &storedEntries()
{
    static QList<LeaderboardEntry> entries;
    return entries;
}

LeaderboardFilter filterOf(int scope, int language)
{
    LeaderboardFilter filter;
    filter.setScope(scope);
    filter.setTargetLanguage(language);
    return filter;
}

// 100 ranked players from `first` on, from a few countries, each learning three languages.
QJsonArray replyOf(int first)
{
    static const QStringList countries{QStringLiteral("DE"), QStringLiteral("FR"), QStringLiteral("KR"), QStringLiteral("BR")};
    QJsonArray rows;
    for (int i = 0; i < 100; ++i) {
        rows.append(QJsonObject{{QStringLiteral("id"), first + i},
                                {QStringLiteral("muid"), QStringLiteral("player-%1").arg(first + i)},
                                {QStringLiteral("country"), countries[i % countries.size()]},
                                {QStringLiteral("name"), QStringLiteral("Player %1").arg(first + i)},
                                {QStringLiteral("picture"), false},
                                {QStringLiteral("me"), first == 0 && i == 57 ? 1 : 0},
                                {QStringLiteral("rank"), i + 1},
                                {QStringLiteral("score"), 10000 - i},
                                {QStringLiteral("languages"), QJsonArray{14, 1, 4}}});
    }
    return rows;
}

void ConfigureALeaderboardRow(benchmark::State &state)
{
    const QList<LeaderboardEntry> &entries = storedEntries();
    LeaderboardTableViewCell cell(QStringLiteral("LeaderboardCell"));
    int row = 0;
    for (auto _ : state) {
        const LeaderboardEntry &entry = entries[row++ % entries.size()];
        cell.setUserNameLabelNumberOfLines(1);
        cell.setType(0);
        std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId());
        if (!player) {
            state.SkipWithError("a stored player is missing");
            break;
        }
        player->loadProgress();
        cell.setLittleFlagsFromProgresses(player->progresses());
        cell.setLeaderboardType(0);
        cell.setLeaderboardEntry(entry);
    }
    state.SetLabel("target: at most 0.5 ms");
}
BENCHMARK(ConfigureALeaderboardRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] {
        static QTemporaryDir folder;
        if (!useFixtureApp(folder.path()))
            return false;
        // Three leaderboards of 100 different players each; the rows measured are the first one's.
        const QList<LeaderboardFilter> filters{filterOf(2, 14), filterOf(1, 14), filterOf(0, 0)};
        int first = 0;
        for (const LeaderboardFilter &filter : filters) {
            const auto entries = UserManager::saveLeaderboardRows(filter, replyOf(first));
            if (!entries || entries->size() != 100)
                return false;
            if (first == 0)
                storedEntries() = *entries;
            first += 100;
        }
        return true;
    });
}
