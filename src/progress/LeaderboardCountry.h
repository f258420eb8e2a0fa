#pragma once

#include "store/Model.h"

#include <QJsonObject>

// A country of the countries leaderboard, stored so the list shows without a connection; one row
// per two-letter code, shared by the entries of every filter that ranks it.
class LeaderboardCountry : public Model<LeaderboardCountry>
{
public:
    static const RecordClass &staticClass();

    // A country row of a leaderboard reply; none without a non-empty text "code". A member of the
    // wrong type reads as absent. The server's "id" is not kept.
    static std::optional<LeaderboardCountry> fromJSON(const QJsonObject &object);

    QString code() const { return code_; }
    void setCode(const QString &code) { code_ = code; }
    // The learner's country.
    bool isMe() const { return isMe_; }
    void setIsMe(bool me) { isMe_ = me; }
    // Of the reply only, never stored.
    int rank() const { return rank_; }
    void setRank(int rank) { rank_ = rank; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // The row of the same code.
    SQLStatement getUniqueQuery() const override;
    // Copies code, me flag, rank and score.
    void mergeObject(const BaseModel &other) override;

private:
    QString code_;
    bool isMe_ = false;
    int rank_ = 0;
    int score_ = 0;
};
