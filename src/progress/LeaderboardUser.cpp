/*
 * Keeps leaderboard players and, in a second table, their score per target language. A player from
 * a reply starts without a local row and is matched to a stored one by its "muid". Progress rows
 * refer to the player by local row id instead, so the player has to be stored before its progress
 * can be saved or loaded. Rank, score and languages of the player itself stay in memory.
 */
#include "progress/LeaderboardUser.h"

#include "progress/LeaderboardJSON.h"
#include "store/RecordTables.h"

const RecordClass &LeaderboardUserProgress::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("LeaderboardUserProgress"),
        {objectIdField(),
         fields::make(QStringLiteral("leaderboardUserId"), QStringLiteral("leaderboard_user_id"), &LeaderboardUserProgress::leaderboardUserId_,
                      FieldTransformer::Integer),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &LeaderboardUserProgress::targetLanguage_,
                      FieldTransformer::Integer),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &LeaderboardUserProgress::score_, FieldTransformer::Integer)},
        RecordTables::createStatement(QStringLiteral("LeaderboardUserProgress")), QString(), QStringList(),
        [] { return std::make_unique<LeaderboardUserProgress>(); });
    return cls;
}

QList<LeaderboardUserProgress> LeaderboardUserProgress::getLeaderboardUserProgressesByUserId(int leaderboardUserId)
{
    // Only the table name goes into the text through %1; the id is bound to the question mark. No
    // value from getModels becomes an empty list, so the caller can't tell it from a player
    // without progress.
    return getModels({QStringLiteral("SELECT * FROM %1 WHERE leaderboard_user_id = ?").arg(getTableName()), {leaderboardUserId}})
        .value_or(QList<LeaderboardUserProgress>());
}

bool LeaderboardUserProgress::deleteLeaderboardUserProgressesByUserId(int leaderboardUserId)
{
    // Removes the player's rows for all languages at once. The LeaderboardUser row stays, and so
    // does a list that loadProgress has already read into memory.
    return ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM %1 WHERE leaderboard_user_id = ?").arg(getTableName()), {leaderboardUserId}});
}

SQLStatement LeaderboardUserProgress::getInsertQuery() const
{
    return statement(QStringLiteral("INSERT INTO %1 ( leaderboard_user_id, target_language_id, score ) VALUES (?, ?, ?)"),
                     {leaderboardUserId_, targetLanguage_, score_});
}

SQLStatement LeaderboardUserProgress::getUpdateQuery() const
{
    // The row id comes last because its placeholder stands in the WHERE clause, after those of the
    // columns.
    return statement(QStringLiteral("UPDATE %1 SET leaderboard_user_id = ?, target_language_id = ?, score = ? WHERE id = ?"),
                     {leaderboardUserId_, targetLanguage_, score_, objectId()});
}

SQLStatement LeaderboardUserProgress::getUniqueQuery() const
{
    // A player has one row per language, so the score is not part of the key: when player 12 goes
    // from 400 to 450 in language 3, the same row is found.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE leaderboard_user_id = ? AND target_language_id = ?"),
                     {leaderboardUserId_, targetLanguage_});
}

void LeaderboardUserProgress::mergeObject(const BaseModel &other)
{
    const auto *progress = dynamic_cast<const LeaderboardUserProgress *>(&other);
    if (!progress)
        return;
    // The row id stays this record's own, so an update after the merge still writes to the same
    // row.
    leaderboardUserId_ = progress->leaderboardUserId_;
    targetLanguage_ = progress->targetLanguage_;
    score_ = progress->score_;
}

// The second text of each field is its column name, which the handwritten INSERT, UPDATE and
// SELECT statements below repeat. A column renamed here has to be renamed there too.
const RecordClass &LeaderboardUser::staticClass()
{
    // rank, score and languages come with a reply and are never stored.
    static const RecordClass cls(
        QStringLiteral("LeaderboardUser"),
        {objectIdField(), fields::make(QStringLiteral("zentraUserId"), QStringLiteral("muid"), &LeaderboardUser::zentraUserId_),
         fields::make(QStringLiteral("facebookId"), QStringLiteral("facebook"), &LeaderboardUser::facebookId_),
         fields::make(QStringLiteral("googleId"), QStringLiteral("google"), &LeaderboardUser::googleId_),
         fields::make(QStringLiteral("country"), QStringLiteral("country"), &LeaderboardUser::country_),
         fields::make(QStringLiteral("name"), QStringLiteral("name"), &LeaderboardUser::name_),
         fields::make(QStringLiteral("hasPicture"), QStringLiteral("picture"), &LeaderboardUser::hasPicture_, FieldTransformer::Boolean),
         fields::make(QStringLiteral("isMe"), QStringLiteral("me"), &LeaderboardUser::isMe_, FieldTransformer::Boolean)},
        RecordTables::createStatement(QStringLiteral("LeaderboardUser")), QString(), QStringList(),
        [] { return std::make_unique<LeaderboardUser>(); });
    return cls;
}

std::optional<LeaderboardUser> LeaderboardUser::fromJSON(const QJsonObject &object)
{
    using namespace LeaderboardJSON;
    LeaderboardUser player;
    player.zentraUserId_ = text(object, QStringLiteral("muid"));
    // Without this key the player could not be matched to a stored row, so the whole row is
    // refused. A numeric "muid" such as 5 is refused as well, because text() accepts strings only.
    if (player.zentraUserId_.isEmpty())
        return std::nullopt;
    player.facebookId_ = text(object, QStringLiteral("facebook"));
    player.googleId_ = text(object, QStringLiteral("google"));
    player.country_ = text(object, QStringLiteral("country"));
    player.name_ = text(object, QStringLiteral("name"));
    // flag() takes a number as well as a boolean, so 1 reads as true, but the string "true" reads
    // as false.
    player.hasPicture_ = flag(object, QStringLiteral("picture"));
    player.isMe_ = flag(object, QStringLiteral("me"));
    player.rank_ = integer(object, QStringLiteral("rank"));
    player.score_ = integer(object, QStringLiteral("score"));
    // Unsuitable items are skipped one by one rather than spoiling the list: [1, "2", 3.5, 4]
    // gives 1 and 4.
    player.languages_ = integers(object, QStringLiteral("languages"));
    return player;
}

// Reads by the local row id, so it is of use only on a player that has been stored. The list is a
// snapshot that replaces the previous one; later changes to the table show only after another
// call.
void LeaderboardUser::loadProgress() { progresses_ = LeaderboardUserProgress::getLeaderboardUserProgressesByUserId(objectId()); }

SQLStatement LeaderboardUser::getInsertQuery() const
{
    // The two flags are bound as 0 or 1. Progress rows are not written along with the player; they
    // are records of their own.
    return statement(QStringLiteral("INSERT INTO %1 ( muid, facebook, google, country, name, picture, me ) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {nullableText(zentraUserId_), nullableText(facebookId_), nullableText(googleId_), nullableText(country_),
                      nullableText(name_), int(hasPicture_), int(isMe_)});
}

SQLStatement LeaderboardUser::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET muid = ?, facebook = ?, google = ?, country = ?, name = ?, picture = ?, me = ? WHERE id = ?"),
                     {nullableText(zentraUserId_), nullableText(facebookId_), nullableText(googleId_), nullableText(country_),
                      nullableText(name_), int(hasPicture_), int(isMe_), objectId()});
}

SQLStatement LeaderboardUser::getUniqueQuery() const
{
    // In SQL, = never matches a null, so a player whose "muid" is bound as null finds no row.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE muid = ?"), {nullableText(zentraUserId_)});
}

void LeaderboardUser::mergeObject(const BaseModel &other)
{
    const auto *player = dynamic_cast<const LeaderboardUser *>(&other);
    if (!player)
        return;
    // The row id and the progress list are not taken over, so a list loaded before the merge
    // remains as it was.
    zentraUserId_ = player->zentraUserId_;
    facebookId_ = player->facebookId_;
    googleId_ = player->googleId_;
    country_ = player->country_;
    name_ = player->name_;
    hasPicture_ = player->hasPicture_;
    isMe_ = player->isMe_;
    rank_ = player->rank_;
    score_ = player->score_;
    languages_ = player->languages_;
}
