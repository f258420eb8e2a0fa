#pragma once

#include "progress/LeaderboardFilter.h"
#include "store/Model.h"

// One ranked row of one leaderboard: the filter's fields, the local row id of the player
// (LeaderboardUser, category 0) or country (LeaderboardCountry, category 1), its rank and score.
// A filter's stored entries are what the leaderboard shows without a connection.
class LeaderboardEntry : public Model<LeaderboardEntry>
{
public:
    static const RecordClass &staticClass();

    // A new, unsaved entry with the filter's category, type and scope names, language and date text.
    static LeaderboardEntry entryWithFilter(const LeaderboardFilter &filter);

    int category() const { return category_; }
    void setCategory(int category) { category_ = category; }
    QString typeName() const { return typeName_; }
    void setTypeName(const QString &name) { typeName_ = name; }
    QString scopeName() const { return scopeName_; }
    void setScopeName(const QString &name) { scopeName_ = name; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    // "yyyy-MM", or LeaderboardFilter::allTimeDateText().
    QString date() const { return date_; }
    void setDate(const QString &date) { date_ = date; }
    int leaderboardPlayerId() const { return leaderboardPlayerId_; }
    void setLeaderboardPlayerId(int id) { leaderboardPlayerId_ = id; }
    int rank() const { return rank_; }
    void setRank(int rank) { rank_ = rank; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    // Not stored; merges copy it.
    QString countryCode() const { return countryCode_; }
    void setCountryCode(const QString &code) { countryCode_ = code; }

    // The stored entries of this entry's filter, by rank.
    QList<LeaderboardEntry> getLeaderboardEntries() const;
    // The stored entries of every other filter.
    QList<LeaderboardEntry> getOtherLeaderboardEntries() const;

    // The country's localised name for a country entry, the player's name for a player entry;
    // null when the player or country is not stored.
    QString getPlayerName() const;
    // The country's code, or the player's country; null when not stored.
    QString getPlayerCountryCode() const;
    // The stored player's or country's me flag; false for another category or a missing one.
    bool isPlayerMe() const;

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // The entry of the same filter and player.
    SQLStatement getUniqueQuery() const override;
    // Copies every field but the id.
    void mergeObject(const BaseModel &other) override;

private:
    int category_ = 0;
    QString typeName_;
    QString scopeName_;
    int targetLanguage_ = 0;
    QString date_;
    int leaderboardPlayerId_ = 0;
    int rank_ = 0;
    int score_ = 0;
    QString countryCode_;
};
