#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Names one leaderboard: players (category 0) ranked by points (type 0) or streak (type 1) among
// friends (scope 0), in the learner's country (1) or worldwide (2), or countries (category 1);
// in one target language or all (0), in one month or all time (no date). A plain value.
class LeaderboardFilter
{
public:
    int category() const { return category_; }
    void setCategory(int category) { category_ = category; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int scope() const { return scope_; }
    void setScope(int scope) { scope_ = scope; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    // The first day of the month shown; none for all time.
    std::optional<QDate> date() const { return date_; }
    void setDate(std::optional<QDate> date) { date_ = date; }

    // "score" or "streak"; null for another type.
    QString getTypeName() const;
    // "friends", "country" or "global"; null for another scope.
    QString getScopeName() const;
    // The month as "yyyy-MM", or allTimeDateText() without a date: what the stored entries keep.
    QString getDateText() const;
    // The date text of all-time entries, which no "yyyy-MM" can equal.
    static QString allTimeDateText();

    // Equal category, type, scope and language, and both without a date or both with the same one.
    bool operator==(const LeaderboardFilter &other) const = default;

private:
    int category_ = 0;
    int type_ = 0;
    int scope_ = 0;
    int targetLanguage_ = 0;
    std::optional<QDate> date_;
};
