#pragma once

#include "store/Model.h"

#include <QJsonObject>
#include <QList>

// One player's score in one target language, a row per player and language. The leaderboard
// replies name the languages a player learns but no score per language, so rows written from
// them hold 0.
class LeaderboardUserProgress : public Model<LeaderboardUserProgress>
{
public:
    static const RecordClass &staticClass();

    // The rows of the player with this local row id.
    static QList<LeaderboardUserProgress> getLeaderboardUserProgressesByUserId(int leaderboardUserId);
    // Deletes the rows of the player with this local row id.
    static bool deleteLeaderboardUserProgressesByUserId(int leaderboardUserId);

    int leaderboardUserId() const { return leaderboardUserId_; }
    void setLeaderboardUserId(int id) { leaderboardUserId_ = id; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // The row of the same player and language.
    SQLStatement getUniqueQuery() const override;
    // Copies player, language and score.
    void mergeObject(const BaseModel &other) override;

private:
    int leaderboardUserId_ = 0;
    int targetLanguage_ = 0;
    int score_ = 0;
};

// A player of the leaderboards, stored so the lists show without a connection; one row per server
// user id (muid), shared by the entries of every leaderboard that ranks the player. The person
// fields are those of the app's other person records (ProfilePictureUser in the server client,
// which stands above this library): whoever needs the picture builds one from them.
class LeaderboardUser : public Model<LeaderboardUser>
{
public:
    static const RecordClass &staticClass();

    // A player row of a leaderboard reply; none without a non-empty text "muid". A member of the
    // wrong type reads as absent, and "languages" keeps only its whole numbers. The server's "id"
    // is not kept.
    static std::optional<LeaderboardUser> fromJSON(const QJsonObject &object);

    QString zentraUserId() const { return zentraUserId_; }
    void setZentraUserId(const QString &id) { zentraUserId_ = id; }
    QString facebookId() const { return facebookId_; }
    void setFacebookId(const QString &id) { facebookId_ = id; }
    QString googleId() const { return googleId_; }
    void setGoogleId(const QString &id) { googleId_ = id; }
    QString country() const { return country_; }
    void setCountry(const QString &country) { country_ = country; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    bool hasPicture() const { return hasPicture_; }
    void setHasPicture(bool hasPicture) { hasPicture_ = hasPicture; }
    // The learner's own row.
    bool isMe() const { return isMe_; }
    void setIsMe(bool me) { isMe_ = me; }
    // Of the reply only, never stored.
    int rank() const { return rank_; }
    void setRank(int rank) { rank_ = rank; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    QList<int> languages() const { return languages_; }
    void setLanguages(const QList<int> &languages) { languages_ = languages; }
    // Filled by loadProgress.
    const QList<LeaderboardUserProgress> &progresses() const { return progresses_; }

    // Reads the player's per-language rows into progresses().
    void loadProgress();

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // The row of the same muid.
    SQLStatement getUniqueQuery() const override;
    // Copies the person fields, the me flag, rank, score and languages.
    void mergeObject(const BaseModel &other) override;

private:
    QString zentraUserId_;
    QString facebookId_;
    QString googleId_;
    QString country_;
    QString name_;
    bool hasPicture_ = false;
    bool isMe_ = false;
    int rank_ = 0;
    int score_ = 0;
    QList<int> languages_;
    QList<LeaderboardUserProgress> progresses_;
};
