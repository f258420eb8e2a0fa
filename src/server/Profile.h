#pragma once

#include "store/Model.h"

#include <QDateTime>

// The learner's progress figures in one target language: difficulty, points, level and streak.
// One row of "profile" per target language; sent to the server with the sync.
class Profile : public Model<Profile>
{
public:
    static const RecordClass &staticClass();

    // A new, unsaved profile of the language at level 1 with a streak of 1 starting now.
    static Profile profileWithLanguage(int language);
    // The profile of the current target language, else the last stored one; a found profile of an
    // active language becomes the current target language. No value otherwise.
    static std::optional<Profile> getCurrentProfile();
    // Copies the streak that versions before profiles kept in the user default "streak" ({"date":
    // "yyyy-MM-dd", "number", "best"}) into every stored profile and saves them; each present key
    // replaces its field, a date that is no day leaves the profile's date. Without the default
    // nothing changes; the default itself stays.
    static void migrateOldStreak();

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int difficultyLevel() const { return difficultyLevel_; }
    void setDifficultyLevel(int level) { difficultyLevel_ = level; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    // Exact in memory; a profile read back from the database has the day's local midnight.
    QDateTime streakDate() const { return streakDate_; }
    void setStreakDate(const QDateTime &date) { streakDate_ = date; }
    int streakCount() const { return streakCount_; }
    void setStreakCount(int count) { streakCount_ = count; }
    int streakRecord() const { return streakRecord_; }
    void setStreakRecord(int record) { streakRecord_ = record; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // One profile per target language.
    SQLStatement getUniqueQuery() const override;
    void mergeObject(const BaseModel &other) override;

private:
    QString streakDateText() const;

    int targetLanguage_ = 0;
    int difficultyLevel_ = 0;
    int score_ = 0;
    int level_ = 0;
    QDateTime streakDate_;
    int streakCount_ = 0;
    int streakRecord_ = 0;
};
