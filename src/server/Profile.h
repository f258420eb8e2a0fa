#pragma once

#include "progress/ScoreLog.h"
#include "server/Progress.h"
#include "server/TimeSpent.h"
#include "store/Model.h"

#include <QDateTime>
#include <memory>

// The learner's progress figures in one target language: difficulty, points, level and streak.
// One row of "profile" per target language; sent to the server with the sync, together with what
// the row does not hold: the last days' points, the time spent and the progress payload.
class Profile : public Model<Profile>
{
public:
    static const RecordClass &staticClass();

    // A new, unsaved profile of the language at level 1 with a streak of 1 starting now.
    static Profile profileWithLanguage(int language);
    // The profile of the current target language, else the last stored one; a found profile of an
    // active language becomes the current target language. No value otherwise.
    static std::optional<Profile> getCurrentProfile();
    // The profiles the quick language switcher offers: the current profile's first, then at most
    // four others, the latest streak first (then more points, then the later update). Never one of
    // the mother language, nor American English when the mother language is British English.
    static QList<Profile> getLatestProfiles();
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
    // Whole calendar days from the streak date to `now`, as the device's time zone dates them (a day
    // of 23 or 25 hours counts once); negative when `now` lies on an earlier day, 0 without a date.
    qint64 daysSinceStreakDate(const QDateTime &now) const;
    // The streak as every screen shows it: 0 once a whole calendar day has passed without a finished
    // unit. The stored count stays as it is until the next finished unit or the server's next profile.
    int currentStreakCount(const QDateTime &now) const;
    int streakRecord() const { return streakRecord_; }
    void setStreakRecord(int record) { streakRecord_ = record; }

    // Not in the row: the days' points ("streak_days"), the time-spent rows ("time_spent") and the
    // progress payload ("progress") exchanged with the server. Copies of a profile share the payload.
    const QList<ScoreLog> &streakDays() const { return streakDays_; }
    void setStreakDays(QList<ScoreLog> days) { streakDays_ = std::move(days); }
    const QList<TimeSpent> &timeSpent() const { return timeSpent_; }
    void setTimeSpent(QList<TimeSpent> rows) { timeSpent_ = std::move(rows); }
    Progress *progress() const { return progress_.get(); }
    void setProgress(std::shared_ptr<Progress> progress) { progress_ = std::move(progress); }

    // A new payload of `progressClass` (a Progress subclass) filled for the profile's language; a
    // completed-progress payload also brings the language's time-spent rows. Nothing for null.
    void loadProgressFromFreshStart(bool freshStart, const RecordClass *progressClass);

    // Saves the row, then the payload, each time-spent row into its stored twin (the row of the
    // same language, category and difficulty) and the days' points. True only when all of them
    // were saved (a profile without payload has none to save).
    bool saveObject() override;

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // One profile per target language.
    SQLStatement getUniqueQuery() const override;
    void mergeObject(const BaseModel &other) override;

private:
    QVariant streakDateValue() const;

    int targetLanguage_ = 0;
    int difficultyLevel_ = 0;
    int score_ = 0;
    int level_ = 0;
    QDateTime streakDate_;
    int streakCount_ = 0;
    int streakRecord_ = 0;
    QList<ScoreLog> streakDays_;
    QList<TimeSpent> timeSpent_;
    std::shared_ptr<Progress> progress_;
};
