// The leaderboard request against the local server and its seeded players: what is asked for,
// what is stored and pruned, the answers without a connection, and failures that change nothing.
#include "LocalServerTest.h"
#include "progress/LeaderboardFilterTestSupport.h"

#include "progress/LeaderboardCountry.h"
#include "progress/LeaderboardUser.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/MainThread.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

using servertest::LocalServerTest;

namespace {

using leaderboardtest::filterOf;

// Runs leaderboard loads through the user manager and checks each answer against the requests the
// server logged and the rows in the user database. A load starts from a filter, its blocks fill a
// LeaderboardOutcome while the waits run the virtual clock, and the tests then read the stored
// entries, players and countries back. Registering the learner comes before an online load and
// clears the request log, so what the log holds afterwards belongs to the test itself. The failure
// suites load once to fill the tables, set a fault and load again. The last tests skip the network
// and hand rows straight to saveLeaderboardRows.
struct LeaderboardOutcome
{
    // Counters rather than flags, so that a block called twice, or both blocks called for one
    // load, fails a comparison with 1 or 0.
    int successes = 0;
    int errors = 0;
    // Empty until the success block runs, which tells "no answer" apart from an answer to a
    // default filter.
    std::optional<LeaderboardFilter> filter;
    QList<LeaderboardEntry> entries;
    QString messageKey;
    bool offMainThread = false;

    // True from the first block on. A further call would come after this, which is why load() goes
    // on to run the pending work before it returns.
    bool done() const { return successes + errors > 0; }
};

// The order of the entries is kept, so comparing two of these lists checks the ranking as well as
// the membership. The ids are local row ids: of leaderboard_user for category 0, of
// leaderboard_country for category 1.
QList<int> playerIdsOf(const QList<LeaderboardEntry> &entries)
{
    QList<int> ids;
    for (const LeaderboardEntry &entry : entries)
        ids << entry.leaderboardPlayerId();
    return ids;
}

class LeaderboardRequests : public LocalServerTest
{
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // Languages decide which progress rows a player gets: one that is not active is left out
        // when a reply is stored, so a board loaded without them could not be checked for Korean.
        MultiLang::loadActiveTargetLanguages();
    }

    // The learner as a registered guest of the server, of the given country (none: null).
    void registerLearner(const QString &country)
    {
        // Korean is also the language most of the filters below ask for. registerGuest() forgets
        // the requests it took, which lets the tests expect exactly one request after a load.
        registerGuest(1, LanguageTable::kKorean);
        manager().currentUser()->setCountry(country);
    }

    // Issues the load and returns without waiting. The blocks keep the bare pointer, so the
    // outcome must stay at its address until the answer came: load() holds it on its stack while
    // it waits, and the overlapping loads use a vector that is sized beforehand and never grows.
    void start(const LeaderboardFilter &filter, LeaderboardOutcome *outcome)
    {
        manager().loadLeaderboardWithFilter(
            filter,
            [outcome](const LeaderboardFilter &answered, const QList<LeaderboardEntry> &entries) {
                ++outcome->successes;
                outcome->filter = answered;
                outcome->entries = entries;
                // Or-ed with the earlier value, so a later block on the main thread cannot hide an
                // earlier one that was not.
                outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
            },
            [outcome](const QString &key, const std::optional<RequestError> &) {
                ++outcome->errors;
                outcome->messageKey = key;
                outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
            });
    }
    // Takes one load from the call to its answer. It uses EXPECT and not ASSERT because a fatal
    // assertion can only return from a void function; a load that never answers therefore comes
    // back with both counters at 0, and the caller's own check on successes stops the test.
    LeaderboardOutcome load(const LeaderboardFilter &filter)
    {
        LeaderboardOutcome outcome;
        start(filter, &outcome);
        EXPECT_FALSE(outcome.done()) << "the blocks are queued, never run inside the call";
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome.done(); }));
        // Whatever is still queued runs while the outcome is alive. A second call of a block is
        // then still counted, and the database is read only after the work of this load is over.
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_FALSE(outcome.offMainThread);
        return outcome;
    }

    // Sets a follow on the server for the registered learner.
    void setFollowing(bool following, const QString &muid)
    {
        // The id is all that is filled in. The user manager gets the address of this local object
        // and the blocks refer to locals too, so the method has to wait for the answer before it
        // returns.
        User person;
        person.setZentraUserId(muid);
        bool done = false;
        // The error block sets done as well: a refused follow ends the wait at once and reports
        // its key instead of using up the time limit.
        manager().follow(following, &person, [&] { done = true; }, [&](const QString &key, const std::optional<RequestError> &) {
            ADD_FAILURE() << qPrintable(key);
            done = true;
        });
        ASSERT_TRUE(settleOn(clock_, [&] { return done; }));
    }

    // The probe carries the server's id only, and getUniqueObject() finds the stored row by it. An
    // empty result means the player is not stored, which is how the tests see that it was pruned.
    static std::optional<LeaderboardUser> storedPlayer(const QString &muid)
    {
        LeaderboardUser probe;
        probe.setZentraUserId(muid);
        return probe.getUniqueObject();
    }
    // Goes from the entry's local row id back to the id the server knows. An entry whose player is
    // gone gives a null string.
    static QString muidOf(const LeaderboardEntry &entry)
    {
        const std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId());
        return player ? player->zentraUserId() : QString();
    }
    // The query has to name its result n, the column that is read here.
    static int count(const QString &sql) { return user(sql).value(0).value(QStringLiteral("n")).toInt(); }
    // Entries whose player or country is no longer stored.
    static int orphanEntries()
    {
        // leaderboard_player_id points into one of two tables, chosen by the category, so each
        // category needs its own join. The left join keeps an entry without a partner and fills
        // the partner's id with NULL, which the condition then picks out.
        return count(QStringLiteral("SELECT count(*) AS n FROM leaderboard_entry e LEFT JOIN leaderboard_user u ON u.id = e.leaderboard_player_id "
                                    "WHERE e.category = 0 AND u.id IS NULL"))
            + count(QStringLiteral("SELECT count(*) AS n FROM leaderboard_entry e LEFT JOIN leaderboard_country c ON c.id = e.leaderboard_player_id "
                                   "WHERE e.category = 1 AND c.id IS NULL"));
    }
};

// One filter and learner with the request they must lead to. A parameter that is not listed is not
// checked at all, unlike one listed with a null value: the friends row, for instance, says nothing
// about the type.
struct QueryRow
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char *name;
    LeaderboardFilter filter;
    const char *learnerCountry; // null: none
    // Relative to "/v1/ios/", the form requestsTo() takes.
    const char *endpoint;
    // Each parameter with its value; a null value: the parameter must be absent.
    QList<std::pair<const char *, const char *>> parameters;
};

// A class of its own because GoogleTest does not let TEST_F and TEST_P share a test suite.
class LeaderboardQuery : public LeaderboardRequests, public ::testing::WithParamInterface<QueryRow>
{
};

// Reads the query from the server's log, so it checks what really arrived and not what the client
// meant to send.
TEST_P(LeaderboardQuery, AsksTheEndpointWithTheFiltersParameters)
{
    const QueryRow &row = GetParam();
    registerLearner(row.learnerCountry ? QString::fromLatin1(row.learnerCountry) : QString());
    const LeaderboardOutcome outcome = load(row.filter);
    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    ASSERT_TRUE(outcome.filter);
    EXPECT_TRUE(*outcome.filter == row.filter);

    const QList<QJsonObject> sent = requestsTo(QString::fromLatin1(row.endpoint));
    // Exactly one: a load that asked twice would fail here even though both answers were good.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(QStringLiteral("status")).toInt(), 200);
    const QUrlQuery query(sent.first().value(QStringLiteral("query")).toString());
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("_"))) << "no cache may answer it";
    for (const auto &[name, value] : row.parameters) {
        // An absent parameter needs hasQueryItem(), since queryItemValue() gives an empty string
        // both for a missing parameter and for one sent without a value.
        if (value)
            EXPECT_EQ(query.queryItemValue(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
        else
            EXPECT_FALSE(query.hasQueryItem(QString::fromLatin1(name))) << name;
    }
}

// In the first row the filter (0, 1, 1, Korean, 1 March 2017) becomes type=streak, scope=country,
// country=DE, target=14 and date=2017-03, the day being dropped. Category 1 switches to the
// countries endpoint, which gets the learner's country but neither type nor scope. On the users
// endpoint the country goes out for scope 1 only, and not even then when the learner has none.
// Language 0 is sent as "all", and a filter without a date sends no date.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeaderboardQuery,
    ::testing::Values(
        QueryRow{"streak_in_the_country_in_march_2017", filterOf(0, 1, 1, LanguageTable::kKorean, QDate(2017, 3, 1)), "DE", "leaderboard/users",
                 {{"type", "streak"}, {"scope", "country"}, {"country", "DE"}, {"date", "2017-03"}, {"target", "14"}}},
        QueryRow{"countries_of_all_time_and_languages", filterOf(1, 0, 2, 0), "DE", "leaderboard/countries",
                 {{"country", "DE"}, {"target", "all"}, {"type", nullptr}, {"scope", nullptr}, {"date", nullptr}}},
        QueryRow{"global_points_no_country", filterOf(0, 0, 2, 1, QDate(2026, 2, 1)), "FR", "leaderboard/users",
                 {{"type", "score"}, {"scope", "global"}, {"country", nullptr}, {"date", "2026-02"}, {"target", "1"}}},
        QueryRow{"friends_on_all_languages", filterOf(0, 0, 0, 0), "FR", "leaderboard/users",
                 {{"scope", "friends"}, {"country", nullptr}, {"date", nullptr}, {"target", "all"}}},
        QueryRow{"country_scope_of_a_learner_without_a_country", filterOf(0, 0, 1, LanguageTable::kKorean), nullptr, "leaderboard/users",
                 {{"scope", "country"}, {"country", nullptr}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardRequests, StoresThePlayersTheirLanguagesAndOneEntryPerRankedRow)
{
    registerLearner(QStringLiteral("DE"));
    const LeaderboardOutcome outcome = load(filterOf(0, 0, 1, LanguageTable::kKorean));
    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    // A seeded German player learns Korean every month, and the learner is always listed.
    ASSERT_GE(outcome.entries.size(), 2);

    int mine = 0;
    // Ranks may repeat but not fall: players with equal ranks pass, an entry out of order does
    // not. Starting at 0 also rules out a negative first rank.
    int previousRank = 0;
    for (const LeaderboardEntry &entry : outcome.entries) {
        EXPECT_GT(entry.objectId(), 0);
        EXPECT_EQ(entry.typeName(), "score");
        EXPECT_EQ(entry.scopeName(), "country");
        EXPECT_EQ(entry.date(), "all-time");
        EXPECT_GE(entry.rank(), previousRank);
        previousRank = entry.rank();
        std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId());
        ASSERT_TRUE(player);
        mine += entry.isPlayerMe() ? 1 : 0;
        // The learner's own row is only counted. The checks below are about the seeded players,
        // whose country, name and languages the reply has to bring.
        if (entry.isPlayerMe())
            continue;
        EXPECT_EQ(player->country(), "DE");
        EXPECT_FALSE(player->name().isEmpty());
        // The progress rows are not part of the player as read by id; they have to be loaded
        // before progresses() is looked at, which is also why player is not const.
        player->loadProgress();
        QSet<int> languages;
        for (const LeaderboardUserProgress &progress : player->progresses()) {
            // A reply lists a player's languages as bare ids without points, so the stored score
            // of each stays 0.
            EXPECT_EQ(progress.score(), 0);
            languages.insert(progress.targetLanguage());
        }
        EXPECT_TRUE(languages.contains(LanguageTable::kKorean)) << qPrintable(player->zentraUserId());
    }
    EXPECT_EQ(mine, 1);
    // What is stored is what was answered, in rank order.
    EXPECT_EQ(playerIdsOf(LeaderboardEntry::entryWithFilter(filterOf(0, 0, 1, LanguageTable::kKorean)).getLeaderboardEntries()),
              playerIdsOf(outcome.entries));
}

TEST_F(LeaderboardRequests, ACountriesBoardStoresTheCountries)
{
    registerLearner(QStringLiteral("FR"));
    const LeaderboardOutcome outcome = load(filterOf(1, 0, 2, LanguageTable::kKorean));
    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    ASSERT_FALSE(outcome.entries.isEmpty());
    // Collects codes instead of counting: the comparison at the end then proves both that exactly
    // one country is marked as the learner's and that it is the right one.
    QStringList mine;
    for (const LeaderboardEntry &entry : outcome.entries) {
        EXPECT_EQ(entry.category(), 1);
        ASSERT_TRUE(LeaderboardCountry::getObjectById(entry.leaderboardPlayerId()));
        if (entry.isPlayerMe())
            mine << entry.getPlayerCountryCode();
    }
    EXPECT_EQ(mine, QStringList{QStringLiteral("FR")});
}

// Loads the friends board twice, first with two followed players and then with none. Both lose
// their friends entry in the second load, but one still has an entry on the country board. Only
// the other may be removed, and its progress rows must go with it.
TEST_F(LeaderboardRequests, APlayerLeftOutIsKeptOnlyWhileAnotherFilterNamesIt)
{
    registerLearner(QStringLiteral("DE"));
    const LeaderboardFilter friends = filterOf(0, 0, 0, 0);
    const LeaderboardFilter germany = filterOf(0, 0, 1, LanguageTable::kKorean);

    // A German player, whom the country board names too, and a seeded player it does not name.
    const LeaderboardOutcome german = load(germany);
    QStringList germans;
    // The learner is on this board too, but the test needs somebody else to follow.
    for (const LeaderboardEntry &entry : german.entries)
        if (!entry.isPlayerMe())
            germans << muidOf(entry);
    ASSERT_FALSE(germans.isEmpty());
    const QString named = germans.first();
    QString elsewhere;
    // Tries the padded ids from seed-01 to seed-40 and stops at the first that the German board
    // does not name. A null string afterwards means there was none.
    for (int seed = 1; seed <= 40 && elsewhere.isNull(); ++seed) {
        const QString muid = QStringLiteral("seed-%1").arg(seed, 2, 10, QLatin1Char('0'));
        if (!germans.contains(muid))
            elsewhere = muid;
    }
    ASSERT_FALSE(elsewhere.isNull());

    setFollowing(true, named);
    setFollowing(true, elsewhere);
    const LeaderboardOutcome followed = load(friends);
    // The learner and the two followed players.
    ASSERT_EQ(followed.entries.size(), 3);
    // Kept now because the id cannot be looked up once the player is gone, and the progress rows
    // are found by this id only.
    const int elsewhereId = storedPlayer(elsewhere)->objectId();
    // Without rows here, the empty list after the second load would prove nothing.
    EXPECT_FALSE(LeaderboardUserProgress::getLeaderboardUserProgressesByUserId(elsewhereId).isEmpty());

    setFollowing(false, named);
    setFollowing(false, elsewhere);
    const LeaderboardOutcome unfollowed = load(friends);
    ASSERT_EQ(unfollowed.entries.size(), 1);
    EXPECT_TRUE(unfollowed.entries.first().isPlayerMe());

    EXPECT_TRUE(storedPlayer(named)) << "the country board still names it";
    EXPECT_FALSE(storedPlayer(elsewhere));
    EXPECT_TRUE(LeaderboardUserProgress::getLeaderboardUserProgressesByUserId(elsewhereId).isEmpty());
    EXPECT_EQ(orphanEntries(), 0);
    // Pruning for the friends filter must leave the other filter's entries alone, down to their
    // order.
    EXPECT_EQ(playerIdsOf(LeaderboardEntry::entryWithFilter(germany).getLeaderboardEntries()), playerIdsOf(german.entries));
}

TEST_F(LeaderboardRequests, OverlappingLoadsSharingPlayersLeaveNoEntryWithoutItsPlayer)
{
    registerLearner(QStringLiteral("DE"));
    // Five boards of players that can name the same people by different scope, type or language,
    // and one of countries, whose ids come from another table.
    const QList<LeaderboardFilter> filters{filterOf(0, 0, 2, LanguageTable::kKorean), filterOf(0, 0, 1, LanguageTable::kKorean), filterOf(0, 1, 2, LanguageTable::kKorean),
                                           filterOf(0, 0, 2, 0), filterOf(1, 0, 2, LanguageTable::kKorean), filterOf(0, 0, 0, 0)};
    // Every filter twice, all in flight together: the second round prunes while the others write.
    std::vector<LeaderboardOutcome> outcomes(filters.size() * 2);
    // Calls start() because load() would wait for each answer in turn. With six filters there are
    // twelve loads; outcomes 0 and 6, for example, both belong to the first filter.
    for (qsizetype i = 0; i < qsizetype(outcomes.size()); ++i)
        start(filters.at(i % filters.size()), &outcomes[std::size_t(i)]);
    ASSERT_TRUE(settleOn(clock_, [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const LeaderboardOutcome &o) { return o.done(); }); }));

    for (const LeaderboardOutcome &outcome : outcomes) {
        ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
        // The category says in which table the id is to be looked up. A player's id looked up
        // among the countries could find an unrelated row, or none.
        for (const LeaderboardEntry &entry : outcome.entries)
            EXPECT_TRUE(entry.category() == 1 ? LeaderboardCountry::getObjectById(entry.leaderboardPlayerId()).has_value()
                                              : LeaderboardUser::getObjectById(entry.leaderboardPlayerId()).has_value());
    }
    EXPECT_EQ(orphanEntries(), 0);
    // No load may have emptied the board of another filter while pruning its own.
    for (const LeaderboardFilter &filter : filters)
        EXPECT_FALSE(LeaderboardEntry::entryWithFilter(filter).getLeaderboardEntries().isEmpty());
}

TEST_F(LeaderboardRequests, OfflineAnswersTheStoredEntriesOfTheSameFilterAndSendsNothing)
{
    registerLearner(QStringLiteral("DE"));
    const LeaderboardFilter march = filterOf(0, 0, 2, LanguageTable::kKorean, QDate(2026, 3, 1));
    // Differs from march only in having no date, which is enough to make it another filter with
    // entries of its own.
    const LeaderboardFilter allTime = filterOf(0, 0, 2, LanguageTable::kKorean);
    const LeaderboardOutcome online = load(march);
    ASSERT_EQ(online.successes, 1);

    Util::setInternetConnectionActive(false);
    // The server keeps running, so a request sent in spite of the lost connection would appear in
    // the emptied log.
    server().clearReceivedRequests();
    const LeaderboardOutcome stored = load(march);
    const LeaderboardOutcome other = load(allTime);
    EXPECT_EQ(stored.successes, 1);
    EXPECT_EQ(stored.errors, 0);
    EXPECT_TRUE(stored.filter && *stored.filter == march);
    EXPECT_EQ(playerIdsOf(stored.entries), playerIdsOf(online.entries));
    EXPECT_EQ(other.successes, 1);
    EXPECT_TRUE(other.entries.isEmpty()) << "nothing is stored for all time";
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

// No learner is registered and nothing was loaded before. Even so load() expects the block to be
// queued and not called directly, although no request has to be waited for.
TEST_F(LeaderboardRequests, OfflineWithNothingStoredAnswersAnEmptyList)
{
    Util::setInternetConnectionActive(false);
    const LeaderboardOutcome outcome = load(filterOf(1, 0, 2, 0));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(outcome.entries.isEmpty());
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

// The parameter is the name of a fault as the server's setFault() takes it.
class LeaderboardFailure : public LeaderboardRequests, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(LeaderboardFailure, ReachesTheErrorBlockAndChangesNothingStored)
{
    registerLearner(QStringLiteral("DE"));
    const LeaderboardFilter filter = filterOf(0, 0, 1, LanguageTable::kKorean);
    // Fills the tables, so that a failure which wiped or rewrote them would show in the comparison
    // below.
    const LeaderboardOutcome first = load(filter);
    ASSERT_EQ(first.successes, 1);
    // All columns in id order: a changed row is noticed as well as a missing or an added one.
    const SQLRows before = user(QStringLiteral("SELECT * FROM leaderboard_entry ORDER BY id"));
    const SQLRows playersBefore = user(QStringLiteral("SELECT * FROM leaderboard_user ORDER BY id"));

    // Set only after the good load, which would otherwise run into the fault itself. The path is
    // the full one here, not the short form of requestsTo().
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/leaderboard/users"), QString::fromLatin1(GetParam()), 1));
    const LeaderboardOutcome failed = load(filter);
    EXPECT_EQ(failed.successes, 0);
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(failed.messageKey, "DIALOGUE_MESSAGE_ERROR");
    EXPECT_EQ(user(QStringLiteral("SELECT * FROM leaderboard_entry ORDER BY id")), before);
    EXPECT_EQ(user(QStringLiteral("SELECT * FROM leaderboard_user ORDER BY id")), playersBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, LeaderboardFailure,
                         // A dropped GET is sent again by the HTTP client, so it is no failure here.
                         ::testing::Values("status-500", "invalid-json", "empty-body", "application-error"),
                         [](const auto &row) {
                             // Test names allow no hyphen, so "status-500" becomes "status_500".
                             std::string name = row.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A reply that holds no list of rows is no leaderboard: the stored one stays and the screen is told.
class ReplyWithoutALeaderboard : public LeaderboardRequests, public ::testing::WithParamInterface<std::pair<const char *, const char *>>
{
};

// Unlike the malformed and empty bodies above, these replies are valid JSON objects. They can be
// refused only by looking at what they hold under "leaderboard".
TEST_P(ReplyWithoutALeaderboard, KeepsTheStoredOneAndFails)
{
    registerLearner(QStringLiteral("DE"));
    const LeaderboardFilter filter = filterOf(0, 0, 1, LanguageTable::kKorean);
    ASSERT_EQ(load(filter).successes, 1);
    const SQLRows before = user(QStringLiteral("SELECT * FROM leaderboard_entry ORDER BY id"));
    // An empty table would equal itself after the failed load too and prove nothing.
    ASSERT_FALSE(before.isEmpty());

    const QJsonObject body = QJsonDocument::fromJson(GetParam().second).object();
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/leaderboard/users"), QStringLiteral("reply"), 1, {{QStringLiteral("body"), body}}));
    const LeaderboardOutcome failed = load(filter);
    EXPECT_EQ(failed.successes, 0);
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(user(QStringLiteral("SELECT * FROM leaderboard_entry ORDER BY id")), before);
}

// The list is missing, null, a text or an object. The last body even reports success, which must
// not make up for the missing list.
INSTANTIATE_TEST_SUITE_P(Bodies, ReplyWithoutALeaderboard,
                         ::testing::Values(std::pair{"empty", "{}"}, std::pair{"null", R"({"leaderboard": null})"},
                                           std::pair{"text", R"({"leaderboard": "none"})"}, std::pair{"object", R"({"leaderboard": {}})"},
                                           std::pair{"success_only", R"({"success": true})"}),
                         [](const auto &row) { return std::string(row.param.first); });

TEST_F(LeaderboardRequests, AFilterOutsideTheKnownValuesAsksNothing)
{
    // Each filter has one number just past its range: category 2 (0 and 1 are known), type 2 (0
    // and 1) and scope 3 (0 to 2). No guest is registered here, so the request log is empty from
    // the start and has to stay so.
    for (const LeaderboardFilter &filter : {filterOf(2, 0, 2, 1), filterOf(0, 2, 2, 1), filterOf(0, 0, 3, 1)}) {
        const LeaderboardOutcome outcome = load(filter);
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.messageKey, "DIALOGUE_MESSAGE_ERROR");
    }
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

// The rows of a reply stored directly, for rows the local server never sends.
class LeaderboardRows : public LeaderboardRequests
{
protected:
    // Text that is not a JSON array gives an empty array and no error, so a slip in a literal
    // shows up only as missing rows.
    static QJsonArray rowsOf(const char *json) { return QJsonDocument::fromJson(json).array(); }
};

TEST_F(LeaderboardRows, RowsWithoutAKeyAreSkippedAndLoggedAndInactiveLanguagesGetNoRow)
{
    LogCapture log;
    // Of four rows two are kept: the second has no muid and the third is no object. The log counts
    // rows from 0 and by their place in the reply, hence rows 1 and 2. The last row's "me" is the
    // number 1 and still marks the learner.
    const std::optional<QList<LeaderboardEntry>> entries = UserManager::saveLeaderboardRows(
        filterOf(0, 0, 2, 1), rowsOf(R"([{"muid": "p-1", "name": "One", "rank": 1, "score": 90, "languages": [14, 9999, "1"]},
                                          {"name": "no id", "rank": 2, "score": 80},
                                          7,
                                          {"muid": "p-3", "name": "Three", "rank": 3, "score": 70, "me": 1}])"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ(entries->at(0).rank(), 1);
    EXPECT_EQ(entries->at(0).score(), 90);
    EXPECT_EQ(muidOf(entries->at(0)), "p-1");
    EXPECT_EQ(muidOf(entries->at(1)), "p-3");
    EXPECT_TRUE(entries->at(1).isPlayerMe());
    EXPECT_TRUE(log.contains(QStringLiteral("row 1 of the players skipped")));
    EXPECT_TRUE(log.contains(QStringLiteral("row 2 of the players skipped")));

    const QList<LeaderboardUserProgress> progresses = LeaderboardUserProgress::getLeaderboardUserProgressesByUserId(entries->at(0).leaderboardPlayerId());
    // Of the languages 14, 9999 and the text "1" only 14, Korean, gets a row.
    ASSERT_EQ(progresses.size(), 1);
    EXPECT_EQ(progresses.first().targetLanguage(), LanguageTable::kKorean);

    // A country is keyed by its code, so the first row is skipped although it has an id. The other
    // one is still stored.
    const std::optional<QList<LeaderboardEntry>> countries =
        UserManager::saveLeaderboardRows(filterOf(1, 0, 2, 1), rowsOf(R"([{"id": 3, "rank": 1}, {"code": "JP", "rank": 1, "score": 5}])"));
    ASSERT_TRUE(countries);
    ASSERT_EQ(countries->size(), 1);
    EXPECT_EQ(countries->first().getPlayerCountryCode(), "JP");
    EXPECT_TRUE(log.contains(QStringLiteral("row 0 of the countries skipped")));
}

TEST_F(LeaderboardRows, APlayerIsKeptForItsOwnKindOnlyNotForACountryOfTheSameId)
{
    // Countries first, so their row ids 1 to 3 are also the players' ids below.
    ASSERT_TRUE(UserManager::saveLeaderboardRows(filterOf(1, 0, 2, 1),
                                                 rowsOf(R"([{"code": "DE", "rank": 1}, {"code": "FR", "rank": 2}, {"code": "JP", "rank": 3}])")));
    const LeaderboardFilter global = filterOf(0, 0, 2, 1);
    const std::optional<QList<LeaderboardEntry>> first =
        UserManager::saveLeaderboardRows(global, rowsOf(R"([{"muid": "a", "rank": 1}, {"muid": "b", "rank": 2}, {"muid": "c", "rank": 3}])"));
    ASSERT_TRUE(first);
    const int cId = first->at(2).leaderboardPlayerId();
    // Makes sure of the premise: a country with the same row id as player c exists, and the
    // countries board has an entry for it.
    ASSERT_TRUE(LeaderboardCountry::getObjectById(cId));

    // Names b alone, so a and c lose their only player entry. The entry of the country with c's id
    // is still there; a pruning that compared ids without the category would take it for c's and
    // keep the player.
    const std::optional<QList<LeaderboardEntry>> second = UserManager::saveLeaderboardRows(global, rowsOf(R"([{"muid": "b", "rank": 1}])"));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 1);
    EXPECT_EQ(second->first().rank(), 1);
    EXPECT_EQ(second->first().leaderboardPlayerId(), first->at(1).leaderboardPlayerId()) << "merged into its stored entry";
    // The same entry row is updated, from rank 2 to rank 1, instead of being deleted and inserted
    // again.
    EXPECT_EQ(second->first().objectId(), first->at(1).objectId());
    EXPECT_FALSE(storedPlayer(QStringLiteral("a")));
    EXPECT_FALSE(storedPlayer(QStringLiteral("c")));
    EXPECT_EQ(LeaderboardEntry::entryWithFilter(global).getLeaderboardEntries().size(), 1);
    EXPECT_EQ(LeaderboardEntry::entryWithFilter(filterOf(1, 0, 2, 1)).getLeaderboardEntries().size(), 3);
}

} // namespace
