#pragma once

#include "store/Model.h"

#include <QDateTime>

// The points earned on one day in one target language and the level reached that day: one row of
// "my_score" per language and day. The last seven days travel to and from the server as a
// profile's streak days.
class ScoreLog : public Model<ScoreLog>
{
public:
    static const RecordClass &staticClass();

    // A new, unsaved record of the language dated now, with no points.
    static ScoreLog scoreLogWithLanguage(int language);
    // The seven latest days of the language that have a row, newest first.
    static QList<ScoreLog> getLastWeekScoreLogsForLanguage(int language);
    static std::optional<ScoreLog> getTodayScoreLogForLanguage(int language);
    // The earliest day of the language with points; none without one. Days of 0 points do not
    // count: a new account's week comes from the server as seven such rows.
    static std::optional<ScoreLog> getFirstScoreLogForLanguage(int language);
    // The row of the language on the day of `date`; none for an invalid date.
    static std::optional<ScoreLog> getScoreLogByLanguage(int language, const QDateTime &date);
    static QList<ScoreLog> getAllScoreLogs();

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    // Exact in memory; a record read back has the day's local midnight.
    QDateTime date() const { return date_; }
    void setDate(const QDateTime &date) { date_ = date; }
    // The day as "yyyy-MM-dd" in the device's time zone.
    QString getDateString() const;

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;

private:
    int targetLanguage_ = 0;
    int score_ = 0;
    int level_ = 0;
    QDateTime date_;
};
