// The leaderboard request: a filter's ranked players or countries from the server, stored so the
// lists still show without a connection.
#include "server/UserManager.h"

#include "server/UserManagerSupport.h"

#include "progress/LeaderboardCountry.h"
#include "progress/LeaderboardUser.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/DispatchQueue.h"

#include <QJsonObject>
#include <QLocale>
#include <QSet>

namespace {

using UserManagerSupport::logLine;

// Every reply is stored and every offline answer read here, one at a time: two overlapping loads
// that share players must not prune each other's players half-way through their entries.
kit::DispatchQueue &leaderboardWriter()
{
    static kit::DispatchQueue queue = kit::DispatchQueue::serial(QStringLiteral("leaderboard-writer"));
    return queue;
}

// A ranked row of the reply once its player or country is stored.
struct RankedRow
{
    int playerId = 0;
    int rank = 0;
    int score = 0;
};

// Merges a player into its stored twin, and a row of each active language it learns; false when
// a write failed.
bool savePlayer(const LeaderboardUser &player, RankedRow *row)
{
    LeaderboardUser stored = LeaderboardUser::getObjectMergedWithObject(&player);
    if (!stored.saveObject())
        return false;
    for (int language : player.languages()) {
        if (!MultiLang::isTargetLanguageActive(language))
            continue;
        LeaderboardUserProgress progress;
        progress.setLeaderboardUserId(stored.objectId());
        progress.setTargetLanguage(language);
        LeaderboardUserProgress storedProgress = LeaderboardUserProgress::getObjectMergedWithObject(&progress);
        if (!storedProgress.saveObject())
            return false;
    }
    *row = RankedRow{stored.objectId(), player.rank(), player.score()};
    return true;
}

bool saveCountry(const LeaderboardCountry &country, RankedRow *row)
{
    LeaderboardCountry stored = LeaderboardCountry::getObjectMergedWithObject(&country);
    if (!stored.saveObject())
        return false;
    *row = RankedRow{stored.objectId(), country.rank(), country.score()};
    return true;
}

// The reply's rows with their players or countries stored, in reply order; none when a write failed.
std::optional<QList<RankedRow>> saveRankedRows(int category, const QJsonArray &rows)
{
    QList<RankedRow> ranked;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QJsonObject object = rows.at(index).toObject();
        RankedRow row;
        if (category == 0) {
            const std::optional<LeaderboardUser> player = LeaderboardUser::fromJSON(object);
            if (!player) {
                logLine(QStringLiteral("LEADERBOARD: row %1 of the players skipped: no \"muid\"").arg(index));
                continue;
            }
            if (!savePlayer(*player, &row))
                return std::nullopt;
        } else {
            const std::optional<LeaderboardCountry> country = LeaderboardCountry::fromJSON(object);
            if (!country) {
                logLine(QStringLiteral("LEADERBOARD: row %1 of the countries skipped: no \"code\"").arg(index));
                continue;
            }
            if (!saveCountry(*country, &row))
                return std::nullopt;
        }
        ranked << row;
    }
    return ranked;
}

// Deletes the filter's entries whose player the reply no longer ranks, and such a player too
// unless an entry of another filter of the same category still names it. Ids of players and of
// countries are of two tables, so only the same category's entries count.
bool pruneEntries(const LeaderboardEntry &probe, const QList<RankedRow> &ranked)
{
    QSet<int> rankedIds;
    for (const RankedRow &row : ranked)
        rankedIds.insert(row.playerId);
    QSet<int> namedElsewhere;
    for (const LeaderboardEntry &other : probe.getOtherLeaderboardEntries())
        if (other.category() == probe.category())
            namedElsewhere.insert(other.leaderboardPlayerId());

    bool ok = true;
    for (LeaderboardEntry &entry : probe.getLeaderboardEntries()) {
        const int playerId = entry.leaderboardPlayerId();
        if (rankedIds.contains(playerId))
            continue;
        ok = entry.deleteObject() && ok;
        if (namedElsewhere.contains(playerId))
            continue;
        if (probe.category() == 1) {
            if (std::optional<LeaderboardCountry> country = LeaderboardCountry::getObjectById(playerId))
                ok = country->deleteObject() && ok;
        } else {
            if (std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(playerId))
                ok = player->deleteObject() && ok;
            ok = LeaderboardUserProgress::deleteLeaderboardUserProgressesByUserId(playerId) && ok;
        }
    }
    return ok;
}

QVariantMap leaderboardQuery(const LeaderboardFilter &filter, const QString &learnerCountry)
{
    QVariantMap query = UserManager::getApiCacheInvalidationParameters();
    if (filter.category() == 0) {
        query.insert(QStringLiteral("type"), filter.getTypeName());
        query.insert(QStringLiteral("scope"), filter.getScopeName());
    }
    if ((filter.category() == 1 || filter.scope() == 1) && !learnerCountry.isEmpty())
        query.insert(QStringLiteral("country"), learnerCountry);
    if (filter.date() && filter.date()->isValid())
        query.insert(QStringLiteral("date"), QLocale(QStringLiteral("en")).toString(*filter.date(), QStringLiteral("yyyy-MM")));
    query.insert(QStringLiteral("target"), filter.targetLanguage() == 0 ? QVariant(QStringLiteral("all")) : QVariant(filter.targetLanguage()));
    return query;
}

} // namespace

std::optional<QList<LeaderboardEntry>> UserManager::saveLeaderboardRows(const LeaderboardFilter &filter, const QJsonArray &rows)
{
    ZivSQLiteHelper::Transaction transaction;
    if (!transaction.isActive())
        return std::nullopt;
    const std::optional<QList<RankedRow>> ranked = saveRankedRows(filter.category(), rows);
    if (!ranked)
        return std::nullopt;
    const LeaderboardEntry probe = LeaderboardEntry::entryWithFilter(filter);
    if (!pruneEntries(probe, *ranked))
        return std::nullopt;

    QList<LeaderboardEntry> entries;
    for (const RankedRow &row : *ranked) {
        LeaderboardEntry entry = probe;
        entry.setLeaderboardPlayerId(row.playerId);
        entry.setRank(row.rank);
        entry.setScore(row.score);
        LeaderboardEntry stored = LeaderboardEntry::getObjectMergedWithObject(&entry);
        if (!stored.saveObject())
            return std::nullopt;
        entries << stored;
    }
    if (!transaction.commit())
        return std::nullopt;
    return entries;
}

void UserManager::loadLeaderboardWithFilter(const LeaderboardFilter &filter, LeaderboardBlock success, ErrorMessageBlock error)
{
    if (!Util::isInternetConnectionActive()) {
        leaderboardWriter().async([filter, success] {
            const QList<LeaderboardEntry> entries = LeaderboardEntry::entryWithFilter(filter).getLeaderboardEntries();
            if (success)
                kit::DispatchQueue::main().async([success, filter, entries] { success(filter, entries); });
        });
        return;
    }

    // A filter outside the listed values names no endpoint or parameter: nothing to ask for.
    const bool players = filter.category() == 0;
    if ((!players && filter.category() != 1) || (players && (filter.getTypeName().isNull() || filter.getScopeName().isNull()))) {
        logLine(QStringLiteral("LEADERBOARD: a filter of category %1, type %2, scope %3 names no leaderboard")
                    .arg(filter.category())
                    .arg(filter.type())
                    .arg(filter.scope()));
        callErrorBlock(error);
        return;
    }

    RequestConfig config;
    config.type = 0;
    config.endpoint = players ? QStringLiteral("leaderboard/users") : QStringLiteral("leaderboard/countries");
    config.parameters = leaderboardQuery(filter, currentUser_ ? currentUser_->country() : QString());
    config.success = [this, filter, success, error](const QVariant &reply) {
        const QJsonObject object = reply.toJsonObject();
        // Only a list is a leaderboard: a refusal, or a reply without one (none, null, an object,
        // text), is a failure and not an empty leaderboard that would wipe the stored one.
        const QJsonValue leaderboard = object.value(QStringLiteral("leaderboard"));
        if (!leaderboard.isArray()) {
            if (!object.contains(QStringLiteral("errors")))
                logLine(QStringLiteral("LEADERBOARD: the reply holds no leaderboard; the stored one stays"));
            callErrorBlock(error);
            return;
        }
        const QJsonArray rows = leaderboard.toArray();
        leaderboardWriter().async([this, filter, rows, success, error] {
            const std::optional<QList<LeaderboardEntry>> entries = saveLeaderboardRows(filter, rows);
            if (!entries) {
                logLine(QStringLiteral("LEADERBOARD: the reply could not be stored"));
                callErrorBlock(error);
                return;
            }
            if (success)
                kit::DispatchQueue::main().async([success, filter, entries = *entries] { success(filter, entries); });
        });
    };
    config.error = [this, error](const RequestError &failure) { callErrorBlock(error, failure); };
    createApiRequest(config);
}
