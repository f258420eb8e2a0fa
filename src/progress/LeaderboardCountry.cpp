/*
 * Turns the country rows of a leaderboard reply into records and supplies the SQL that stores
 * them. fromJSON builds an unsaved value, getUniqueQuery looks for a row already holding the same
 * code, and mergeObject takes over another record's values. Rank and score live in memory only, so
 * a country loaded from its table has both at 0.
 */
#include "progress/LeaderboardCountry.h"

#include "progress/LeaderboardJSON.h"
#include "store/RecordTables.h"

const RecordClass &LeaderboardCountry::staticClass()
{
    // rank and score come with a reply and are never stored.
    static const RecordClass cls(
        QStringLiteral("LeaderboardCountry"),
        {objectIdField(), fields::make(QStringLiteral("code"), QStringLiteral("code"), &LeaderboardCountry::code_),
         fields::make(QStringLiteral("isMe"), QStringLiteral("me"), &LeaderboardCountry::isMe_, FieldTransformer::Boolean)},
        RecordTables::createStatement(QStringLiteral("LeaderboardCountry")), QString(), QStringList(),
        [] { return std::make_unique<LeaderboardCountry>(); });
    return cls;
}

std::optional<LeaderboardCountry> LeaderboardCountry::fromJSON(const QJsonObject &object)
{
    using namespace LeaderboardJSON;
    LeaderboardCountry country;
    country.code_ = text(object, QStringLiteral("code"));
    // The code is the only key a country is matched by, so a row without one is dropped whole,
    // while a missing rank or score merely reads as 0.
    if (country.code_.isEmpty())
        return std::nullopt;
    country.isMe_ = flag(object, QStringLiteral("me"));
    country.rank_ = integer(object, QStringLiteral("rank"));
    country.score_ = integer(object, QStringLiteral("score"));
    return country;
}

SQLStatement LeaderboardCountry::getInsertQuery() const
{
    return statement(QStringLiteral("INSERT INTO %1 ( code, me ) VALUES (?, ?)"), {nullableText(code_), int(isMe_)});
}

SQLStatement LeaderboardCountry::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET code = ?, me = ? WHERE id = ?"), {nullableText(code_), int(isMe_), objectId()});
}

SQLStatement LeaderboardCountry::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE code = ?"), {nullableText(code_)});
}

void LeaderboardCountry::mergeObject(const BaseModel &other)
{
    const auto *country = dynamic_cast<const LeaderboardCountry *>(&other);
    if (!country)
        return;
    // The row id is not copied, so a later getUpdateQuery still addresses this record's own row.
    code_ = country->code_;
    isMe_ = country->isMe_;
    rank_ = country->rank_;
    score_ = country->score_;
}
