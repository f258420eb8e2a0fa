/*
 * Stores the ranked rows of leaderboards and finds the player or country each row points at.
 * Category, type, scope, language and date together name one leaderboard; entryWithFilter fills
 * them and the SELECT statements compare all five. The player id is a local row id whose table
 * depends on the category, so the player or country needs its own stored row before an entry can
 * refer to it. Names and me flags are looked up through that id when asked for, not kept in the
 * entry.
 */
#include "progress/LeaderboardEntry.h"

#include "progress/CountryInfo.h"
#include "progress/LeaderboardCountry.h"
#include "progress/LeaderboardUser.h"
#include "store/RecordTables.h"

const RecordClass &LeaderboardEntry::staticClass()
{
    // countryCode_ has no column here, so an entry loaded from the table has it null until someone
    // sets it.
    static const RecordClass cls(
        QStringLiteral("LeaderboardEntry"),
        {objectIdField(),
         fields::make(QStringLiteral("category"), QStringLiteral("category"), &LeaderboardEntry::category_, FieldTransformer::Integer),
         fields::make(QStringLiteral("typeName"), QStringLiteral("type"), &LeaderboardEntry::typeName_),
         fields::make(QStringLiteral("scopeName"), QStringLiteral("scope"), &LeaderboardEntry::scopeName_),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &LeaderboardEntry::targetLanguage_,
                      FieldTransformer::Integer),
         fields::make(QStringLiteral("date"), QStringLiteral("date"), &LeaderboardEntry::date_),
         fields::make(QStringLiteral("leaderboardPlayerId"), QStringLiteral("leaderboard_player_id"), &LeaderboardEntry::leaderboardPlayerId_,
                      FieldTransformer::Integer),
         fields::make(QStringLiteral("rank"), QStringLiteral("rank"), &LeaderboardEntry::rank_, FieldTransformer::Integer),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &LeaderboardEntry::score_, FieldTransformer::Integer)},
        RecordTables::createStatement(QStringLiteral("LeaderboardEntry")), QString(), QStringList(),
        [] { return std::make_unique<LeaderboardEntry>(); });
    return cls;
}

LeaderboardEntry LeaderboardEntry::entryWithFilter(const LeaderboardFilter &filter)
{
    // Player id, rank and score stay 0 for the caller to fill, though the entry can already serve
    // as the key for getLeaderboardEntries. For example, category 0, type 1, scope 2, language 5
    // and March 2024 give 0, "streak", "global", 5 and "2024-03".
    LeaderboardEntry entry;
    entry.category_ = filter.category();
    entry.typeName_ = filter.getTypeName();
    entry.scopeName_ = filter.getScopeName();
    entry.targetLanguage_ = filter.targetLanguage();
    entry.date_ = filter.getDateText();
    return entry;
}

QList<LeaderboardEntry> LeaderboardEntry::getLeaderboardEntries() const
{
    // IS lets a null type or scope match rows stored with null, which = would never do. Entries of
    // equal rank come in no fixed order. When getModels returns no value, the caller gets an empty
    // list, just as for a leaderboard without rows.
    return getModels(statement(QStringLiteral("SELECT * FROM %1 WHERE category = ? AND type IS ? AND scope IS ? AND target_language_id = ? "
                                              "AND date IS ? ORDER BY rank"),
                               {category_, nullableText(typeName_), nullableText(scopeName_), targetLanguage_, nullableText(date_)}))
        .value_or(QList<LeaderboardEntry>());
}

// The condition is the negation of the one in getLeaderboardEntries, so every AND becomes an OR
// and one differing column is enough. With a filter of month "2024-03", a row alike in all but its
// date "2024-02" is returned here. The rows come unordered.
QList<LeaderboardEntry> LeaderboardEntry::getOtherLeaderboardEntries() const
{
    // IS / IS NOT rather than = / !=: a null text (a filter of a type or scope without a name)
    // compares as a value instead of giving NULL.
    return getModels(statement(QStringLiteral("SELECT * FROM %1 WHERE category != ? OR type IS NOT ? OR scope IS NOT ? "
                                              "OR target_language_id != ? OR date IS NOT ?"),
                               {category_, nullableText(typeName_), nullableText(scopeName_), targetLanguage_, nullableText(date_)}))
        .value_or(QList<LeaderboardEntry>());
}

QString LeaderboardEntry::getPlayerName() const
{
    // A country record holds a code but no name, so the name is derived from the code through
    // CountryInfo. The null check ends the call early when the country row is missing.
    if (category_ == 1) {
        const QString code = getPlayerCountryCode();
        if (code.isNull())
            return QString();
        CountryInfo country;
        country.setCode(code);
        return country.getLocalizedName();
    }
    const std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(leaderboardPlayerId_);
    return player ? player->name() : QString();
}

QString LeaderboardEntry::getPlayerCountryCode() const
{
    // The category has to be checked before the lookup, because ids are counted per table: id 7
    // may be one country in LeaderboardCountry and an unrelated player in LeaderboardUser. Every
    // category but 1 is read as a player here, whereas isPlayerMe accepts only 0 for that.
    if (category_ == 1) {
        const std::optional<LeaderboardCountry> country = LeaderboardCountry::getObjectById(leaderboardPlayerId_);
        return country ? country->code() : QString();
    }
    const std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(leaderboardPlayerId_);
    return player ? player->country() : QString();
}

bool LeaderboardEntry::isPlayerMe() const
{
    if (category_ == 0) {
        const std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(leaderboardPlayerId_);
        return player && player->isMe();
    }
    if (category_ == 1) {
        const std::optional<LeaderboardCountry> country = LeaderboardCountry::getObjectById(leaderboardPlayerId_);
        return country && country->isMe();
    }
    return false;
}

SQLStatement LeaderboardEntry::getInsertQuery() const
{
    // Values are bound by position, so their order has to follow the column list; a new column
    // needs a change in both places, in getUpdateQuery and in staticClass.
    return statement(QStringLiteral("INSERT INTO %1 ( category, type, scope, target_language_id, date, leaderboard_player_id, rank, score ) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {category_, nullableText(typeName_), nullableText(scopeName_), targetLanguage_, nullableText(date_),
                      leaderboardPlayerId_, rank_, score_});
}

SQLStatement LeaderboardEntry::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET category = ?, type = ?, scope = ?, target_language_id = ?, date = ?, "
                                    "leaderboard_player_id = ?, rank = ?, score = ? WHERE id = ?"),
                     {category_, nullableText(typeName_), nullableText(scopeName_), targetLanguage_, nullableText(date_),
                      leaderboardPlayerId_, rank_, score_, objectId()});
}

SQLStatement LeaderboardEntry::getUniqueQuery() const
{
    // Rank and score are left out of the key on purpose of matching: a player who moves from rank
    // 4 to rank 2 in the same leaderboard still finds the existing row.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE category = ? AND type IS ? AND scope IS ? AND target_language_id = ? "
                                    "AND date IS ? AND leaderboard_player_id = ?"),
                     {category_, nullableText(typeName_), nullableText(scopeName_), targetLanguage_, nullableText(date_),
                      leaderboardPlayerId_});
}

void LeaderboardEntry::mergeObject(const BaseModel &other)
{
    // The pointer form of dynamic_cast gives null for a record of another class, which leaves this
    // entry unchanged.
    const auto *entry = dynamic_cast<const LeaderboardEntry *>(&other);
    if (!entry)
        return;
    category_ = entry->category_;
    typeName_ = entry->typeName_;
    scopeName_ = entry->scopeName_;
    targetLanguage_ = entry->targetLanguage_;
    date_ = entry->date_;
    leaderboardPlayerId_ = entry->leaderboardPlayerId_;
    rank_ = entry->rank_;
    score_ = entry->score_;
    countryCode_ = entry->countryCode_;
}
