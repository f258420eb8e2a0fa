// The leaderboard records on a migrated user database: filters and their equality, the rows a
// reply's members give, the stored entries of one filter and of the others, and the player
// look-ups the rows read.
#include "LeaderboardFilterTestSupport.h"
#include "store/StoreTestSupport.h"

#include "progress/LeaderboardCountry.h"
#include "progress/LeaderboardEntry.h"
#include "progress/LeaderboardFilter.h"
#include "progress/LeaderboardUser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using leaderboardtest::filterOf;

const QDate kMarch2017(2017, 3, 1);

// Two filters and whether they count as the same list. The unequal pairs differ in a single field,
// so a field left out of the comparison fails the row named after it.
struct EqualityRow
{
    const char *name;
    LeaderboardFilter a;
    LeaderboardFilter b;
    bool equal;
};

class LeaderboardFilterEquality : public ::testing::TestWithParam<EqualityRow>
{
};

TEST_P(LeaderboardFilterEquality, ComparesEveryFieldAndThePresenceOfADate)
{
    const EqualityRow &row = GetParam();
    EXPECT_EQ(row.a == row.b, row.equal);
    // Compared the other way round as well, since equality must not depend on which side holds the
    // date.
    EXPECT_EQ(row.b == row.a, row.equal);
}

// Language 0 stands for all languages but is not a wildcard: it differs from 14. In the same way a
// filter without a date is a list of its own and does not match a month.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeaderboardFilterEquality,
    ::testing::Values(EqualityRow{"all_time_alike", filterOf(0, 1, 2, 14, std::nullopt), filterOf(0, 1, 2, 14, std::nullopt), true},
                      EqualityRow{"same_month", filterOf(0, 0, 1, 14, kMarch2017), filterOf(0, 0, 1, 14, kMarch2017), true},
                      EqualityRow{"month_against_all_time", filterOf(0, 0, 1, 14, kMarch2017), filterOf(0, 0, 1, 14, std::nullopt), false},
                      EqualityRow{"other_month", filterOf(0, 0, 1, 14, kMarch2017), filterOf(0, 0, 1, 14, QDate(2017, 4, 1)), false},
                      EqualityRow{"other_language", filterOf(0, 0, 0, 14, std::nullopt), filterOf(0, 0, 0, 0, std::nullopt), false},
                      EqualityRow{"other_type", filterOf(0, 0, 2, 1, std::nullopt), filterOf(0, 1, 2, 1, std::nullopt), false},
                      EqualityRow{"other_scope", filterOf(0, 0, 1, 1, std::nullopt), filterOf(0, 0, 2, 1, std::nullopt), false},
                      EqualityRow{"other_category", filterOf(0, 0, 2, 1, std::nullopt), filterOf(1, 0, 2, 1, std::nullopt), false}),
    [](const auto &row) { return std::string(row.param.name); });

// The texts expected for a filter. A null string means that the filter has no name for that
// number, which is not the same as an empty name.
struct NameRow
{
    const char *name;
    LeaderboardFilter filter;
    QString typeName;
    QString scopeName;
    QString dateText;
};

class LeaderboardFilterNames : public ::testing::TestWithParam<NameRow>
{
};

TEST_P(LeaderboardFilterNames, NameTypeScopeAndMonth)
{
    const NameRow &row = GetParam();
    EXPECT_EQ(row.filter.getTypeName(), row.typeName);
    // A null and an empty QString compare equal, so the line above cannot tell them apart and the
    // null state is checked separately.
    EXPECT_EQ(row.filter.getTypeName().isNull(), row.typeName.isNull());
    EXPECT_EQ(row.filter.getScopeName(), row.scopeName);
    EXPECT_EQ(row.filter.getScopeName().isNull(), row.scopeName.isNull());
    EXPECT_EQ(row.filter.getDateText(), row.dateText);
}

// The day is dropped from the date: 31 March 2017 gives "2017-03". Type 2 and scope 3 lie beyond
// the known numbers and give null names, while the date text does not depend on them.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeaderboardFilterNames,
    ::testing::Values(NameRow{"points_friends_all_time", filterOf(0, 0, 0, 0, std::nullopt), "score", "friends", "all-time"},
                      NameRow{"streak_country_march", filterOf(0, 1, 1, 14, QDate(2017, 3, 31)), "streak", "country", "2017-03"},
                      NameRow{"global_december", filterOf(0, 0, 2, 1, QDate(2016, 12, 1)), "score", "global", "2016-12"},
                      NameRow{"unknown_type_and_scope", filterOf(0, 2, 3, 1, std::nullopt), QString(), QString(), "all-time"}),
    [](const auto &row) { return std::string(row.param.name); });

// Text that does not parse gives an empty object, which then looks like a row without its members.
QJsonObject jsonOf(const char *text) { return QJsonDocument::fromJson(text).object(); }

// A member of the wrong kind leaves its field at the default and does not reject the row; only the
// key decides that. So "facebook": 12 and the list under "name" leave null strings, and the rank
// "5" stays 0.
TEST(LeaderboardReplyRows, APlayerRowReadsOnlyMembersOfTheirOwnType)
{
    const std::optional<LeaderboardUser> player = LeaderboardUser::fromJSON(
        jsonOf(R"({"id": 77, "muid": "seed-07", "facebook": 12, "google": null, "country": "DE", "name": ["x"],
                   "picture": true, "me": 1, "rank": "5", "score": 2.5, "languages": [14, "1", 4.5, 5, null]})"));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->zentraUserId(), "seed-07");
    EXPECT_EQ(player->objectId(), 0) << "the server's id is not kept";
    EXPECT_TRUE(player->facebookId().isNull());
    EXPECT_TRUE(player->googleId().isNull());
    EXPECT_EQ(player->country(), "DE");
    EXPECT_TRUE(player->name().isNull());
    EXPECT_TRUE(player->hasPicture());
    // The number 1 is accepted for this flag, whereas "picture" comes as a real boolean.
    EXPECT_TRUE(player->isMe());
    EXPECT_EQ(player->rank(), 0);
    // 2.5 is not cut to 2: a number with a fraction is no score.
    EXPECT_EQ(player->score(), 0);
    // Of the five elements the text "1", the fraction 4.5 and the null are skipped, and the whole
    // numbers keep their order.
    EXPECT_EQ(player->languages(), (QList<int>{14, 5}));
}

// The key is "muid" for a player and "code" for a country. It must be a string with content:
// missing, a number, null and empty are tried for the first, and missing, a number and empty for
// the second.
TEST(LeaderboardReplyRows, RowsWithoutTheirKeyAreNoRecords)
{
    for (const char *row : {R"({"name": "A"})", R"({"muid": 5})", R"({"muid": ""})", R"({"muid": null})"})
        EXPECT_FALSE(LeaderboardUser::fromJSON(jsonOf(row))) << row;
    for (const char *row : {R"({"rank": 1})", R"({"code": 276})", R"({"code": ""})"})
        EXPECT_FALSE(LeaderboardCountry::fromJSON(jsonOf(row))) << row;

    const std::optional<LeaderboardCountry> country = LeaderboardCountry::fromJSON(jsonOf(R"({"code": "FR", "me": 0, "rank": 3, "score": 910})"));
    ASSERT_TRUE(country);
    EXPECT_EQ(country->code(), "FR");
    EXPECT_FALSE(country->isMe());
    EXPECT_EQ(country->rank(), 3);
    EXPECT_EQ(country->score(), 910);
}

class LeaderboardRecords : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The migrations need the open databases and the version set below, so they run last.
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
    }

    // Stores a player and returns it with the row id that saving gave it, which the tests then use
    // in entries. The check is an EXPECT because an ASSERT cannot stand in a function that returns
    // a value.
    static LeaderboardUser savedPlayer(const QString &muid, const QString &name, bool me = false)
    {
        LeaderboardUser player;
        player.setZentraUserId(muid);
        player.setName(name);
        player.setCountry(QStringLiteral("GB"));
        player.setIsMe(me);
        EXPECT_TRUE(player.saveObject());
        return player;
    }
    static LeaderboardEntry savedEntry(const LeaderboardFilter &filter, int playerId, int rank)
    {
        LeaderboardEntry entry = LeaderboardEntry::entryWithFilter(filter);
        entry.setLeaderboardPlayerId(playerId);
        entry.setRank(rank);
        // The score follows from the rank, so rank 1 is stored with 999 points and a loaded entry
        // can be recognised by either.
        entry.setScore(1000 - rank);
        EXPECT_TRUE(entry.saveObject());
        return entry;
    }
    // Keeps the order of the entries, so comparing the result also compares their sorting.
    static QList<int> playerIdsOf(const QList<LeaderboardEntry> &entries)
    {
        QList<int> ids;
        for (const LeaderboardEntry &entry : entries)
            ids << entry.leaderboardPlayerId();
        return ids;
    }
};

TEST_F(LeaderboardRecords, APlayerIsFoundAgainByItsServerIdWithQuotesKept)
{
    LeaderboardUser player = savedPlayer(QStringLiteral("o'neil-1"), QStringLiteral("Siobhán O'Neil"));
    // A second save of the same object has to change its row and not add another; the look-up
    // below reads the picture flag back under the same id.
    player.setHasPicture(true);
    ASSERT_TRUE(player.saveObject());

    LeaderboardUser probe;
    // The probe carries nothing but the server's id, so that alone must lead to the stored row.
    probe.setZentraUserId(QStringLiteral("o'neil-1"));
    const std::optional<LeaderboardUser> twin = probe.getUniqueObject();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->objectId(), player.objectId());
    EXPECT_EQ(twin->name(), "Siobhán O'Neil");
    EXPECT_EQ(twin->country(), "GB");
    EXPECT_TRUE(twin->hasPicture());
    EXPECT_FALSE(twin->isMe());

    // Two progress rows for one player, one for each language.
    for (int language : {14, 1}) {
        LeaderboardUserProgress progress;
        progress.setLeaderboardUserId(player.objectId());
        progress.setTargetLanguage(language);
        ASSERT_TRUE(progress.saveObject());
    }
    // loadProgress() fills the object it is called on, so it needs a copy that is not const.
    LeaderboardUser loaded = *twin;
    loaded.loadProgress();
    QList<int> languages;
    for (const LeaderboardUserProgress &progress : loaded.progresses()) {
        EXPECT_EQ(progress.leaderboardUserId(), player.objectId());
        languages << progress.targetLanguage();
    }
    // Sorted first, as the order in which the languages load is not part of this test.
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (QList<int>{1, 14}));
}

TEST_F(LeaderboardRecords, AFiltersEntriesAreItsOwnByRankAndAllTimeIsApartFromEveryMonth)
{
    const LeaderboardUser anna = savedPlayer(QStringLiteral("m-1"), QStringLiteral("Anna"));
    const LeaderboardUser ben = savedPlayer(QStringLiteral("m-2"), QStringLiteral("Ben"));
    const LeaderboardUser cleo = savedPlayer(QStringLiteral("m-3"), QStringLiteral("Cleo"));
    const LeaderboardFilter allTime = filterOf(0, 0, 2, 14, std::nullopt);
    const LeaderboardFilter march = filterOf(0, 0, 2, 14, kMarch2017);
    const LeaderboardFilter streak = filterOf(0, 1, 2, 14, std::nullopt);
    // Saved out of rank order and mixed with the other two lists, so neither the order of saving
    // nor the player can produce the expected result by chance. Ben stands in three lists.
    savedEntry(allTime, cleo.objectId(), 3);
    savedEntry(allTime, anna.objectId(), 1);
    savedEntry(march, ben.objectId(), 1);
    savedEntry(streak, ben.objectId(), 2);
    savedEntry(allTime, ben.objectId(), 2);

    const LeaderboardEntry probe = LeaderboardEntry::entryWithFilter(allTime);
    EXPECT_EQ(probe.date(), "all-time");
    EXPECT_EQ(playerIdsOf(probe.getLeaderboardEntries()), (QList<int>{anna.objectId(), ben.objectId(), cleo.objectId()}));
    // The March entry and the streak entry, both Ben's: another month and another type each make
    // another list. The three all time entries must not appear.
    EXPECT_EQ(playerIdsOf(probe.getOtherLeaderboardEntries()), (QList<int>{ben.objectId(), ben.objectId()}));
    EXPECT_EQ(playerIdsOf(LeaderboardEntry::entryWithFilter(march).getLeaderboardEntries()), QList<int>{ben.objectId()});

    // Saving the same filter and player again finds the stored entry.
    LeaderboardEntry again = LeaderboardEntry::entryWithFilter(allTime);
    again.setLeaderboardPlayerId(anna.objectId());
    // The new entry has no rank or score set, so the 1 and the 999 below can only come from the
    // stored row.
    const std::optional<LeaderboardEntry> twin = again.getUniqueObject();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->rank(), 1);
    EXPECT_EQ(twin->score(), 999);
}

TEST_F(LeaderboardRecords, EntriesNameTheirPlayerOrCountry)
{
    const LeaderboardUser me = savedPlayer(QStringLiteral("me-1"), QStringLiteral("Me"), true);
    const LeaderboardUser other = savedPlayer(QStringLiteral("m-2"), QStringLiteral("Other"));
    LeaderboardCountry france;
    france.setCode(QStringLiteral("FR"));
    france.setIsMe(true);
    ASSERT_TRUE(france.saveObject());

    // Type, scope and language are the same as in the country filter below. The category alone
    // decides whether an entry's id is looked up among players or countries.
    const LeaderboardFilter players = filterOf(0, 0, 2, 14, std::nullopt);
    const LeaderboardEntry mine = savedEntry(players, me.objectId(), 4);
    const LeaderboardEntry theirs = savedEntry(players, other.objectId(), 1);
    // No player has the id 999. Such an entry must still be readable and give null names, and it
    // must not count as the learner's.
    const LeaderboardEntry missing = savedEntry(players, 999, 2);
    const LeaderboardEntry country = savedEntry(filterOf(1, 0, 2, 14, std::nullopt), france.objectId(), 1);

    EXPECT_TRUE(mine.isPlayerMe());
    EXPECT_FALSE(theirs.isPlayerMe());
    EXPECT_FALSE(missing.isPlayerMe());
    // The learner's own country counts as "me" too, through the flag of the country's record.
    EXPECT_TRUE(country.isPlayerMe());
    EXPECT_EQ(theirs.getPlayerName(), "Other");
    EXPECT_EQ(theirs.getPlayerCountryCode(), "GB");
    EXPECT_TRUE(missing.getPlayerName().isNull());
    EXPECT_TRUE(missing.getPlayerCountryCode().isNull());
    EXPECT_EQ(country.getPlayerCountryCode(), "FR");
    EXPECT_FALSE(country.getPlayerName().isEmpty());
    // The country's id is its own table's: a player of the same id is not what the entry names.
    EXPECT_NE(country.getPlayerName(), "Me");
}

} // namespace
