// Points, levels and day streaks of the current profile, the score logs of each day, the one-off
// migrations of older versions' streak and score logs, and the making of attempt logs.

#include "server/UserManager.h"

#include "home/records/LearningUnit.h"
#include "progress/LearningUnitLog.h"
#include "progress/LevelScore.h"
#include "progress/ScoreLog.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/foundation/Clock.h"

#include <cmath>

// Reads and changes the learner's points, level and streak through currentProfile_, the profile
// held in memory, and the plain getters answer 0 when there is none. addScore is where points
// enter: it updates the profile first, then copies the resulting level into the day's ScoreLog
// row, both inside one savepoint. The first-day lookup and the attempt logs take their language
// from MultiLang instead of the current profile. The score log migration rewrites the whole table,
// splitting each old row among the started languages.
int UserManager::getScore() const { return currentProfile_ ? currentProfile_->score() : 0; }

int UserManager::getLevel() const { return currentProfile_ ? currentProfile_->level() : 0; }

int UserManager::getCurrentStreak() const
{
    return currentProfile_ ? currentProfile_->currentStreakCount(kit::Clock::shared().currentDateTime()) : 0;
}

int UserManager::getRecordStreak() const { return currentProfile_ ? currentProfile_->streakRecord() : 0; }

int UserManager::getLevelScoreForLevel(int level) { return LevelScore::getScoreByLevel(level); }

int UserManager::getCurrentLevelScore() const { return getLevelScoreForLevel(getLevel()); }

// Returns -1 at or above the maximum level, where no next threshold exists, so callers must test
// for it before computing progress towards the next level.
int UserManager::getNextLevelScoreForLevel(int level)
{
    return level < LevelScore::getMaximumLevel() ? LevelScore::getScoreByLevel(level + 1) : -1;
}

int UserManager::getNextLevelScore() const { return getNextLevelScoreForLevel(getLevel()); }

void UserManager::addScore(int points)
{
    if (!currentProfile_) {
        qWarning("UserManager addScore: %d points without a current profile are not counted", points);
        return;
    }
    Profile &profile = *currentProfile_;
    const QDateTime now = kit::Clock::shared().currentDateTime();

    profile.setScore(profile.score() + points);
    // The level is derived from the total just raised, so this must follow setScore.
    profile.setLevel(LevelScore::getLevelByScore(profile.score()));

    const qint64 days = profile.daysSinceStreakDate(now);
    // With a streak of 5, a gap of 3 days restarts it at 1 and a gap of 1 day makes it 6. Further
    // points on the same day leave it at 5. The gap has to be measured before the streak date
    // moves below.
    if (days > 1)
        profile.setStreakCount(1);
    else if (days == 1)
        profile.setStreakCount(profile.streakCount() + 1);
    // The date only moves forward: with the device clock set back, the later stored date stays.
    if (!profile.streakDate().isValid() || now > profile.streakDate())
        profile.setStreakDate(now);
    if (profile.streakRecord() < profile.streakCount())
        profile.setStreakRecord(profile.streakCount());

    // The profile and the day's row change together.
    ZivSQLiteHelper::Savepoint step;
    bool saved = profile.saveObject();
    // The first points of a day in this language find no row and start from a new one; later
    // points add to the row found.
    ScoreLog today = ScoreLog::getTodayScoreLogForLanguage(profile.targetLanguage()).value_or(ScoreLog::scoreLogWithLanguage(profile.targetLanguage()));
    today.setScore(today.score() + points);
    today.setLevel(profile.level());
    // The save stands before the && so that it runs even when the profile's save failed.
    saved = today.saveObject() && saved;
    if (!saved || !step.commit())
        qWarning("UserManager addScore: the points could not be stored; profile and my_score stay as they were");
}

// The earlier of the day the profile was made and the day of its first points, both in local time.
// A profile made on 10 March with points from 3 March gives 3 March. Without a stored profile the
// date is invalid.
QDate UserManager::getFirstLearningDay() const
{
    const int language = int(MultiLang::getTargetLanguage());
    const std::optional<Profile> profile = Profile::getObjectByLanguage(language);
    if (!profile)
        return {};
    // createdAt is in seconds, hence the factor of 1000.
    const QDate made = QDateTime::fromMSecsSinceEpoch(qint64(profile->createdAt() * 1000)).toLocalTime().date();
    const std::optional<ScoreLog> firstPoints = ScoreLog::getFirstScoreLogForLanguage(language);
    const QDate pointsDay = firstPoints ? firstPoints->date().toLocalTime().date() : QDate();
    return pointsDay.isValid() && pointsDay < made ? pointsDay : made;
}

QList<ScoreLog> UserManager::getLastWeekScoreLogs() const
{
    if (!currentProfile_)
        return {};
    return ScoreLog::getLastWeekScoreLogsForLanguage(currentProfile_->targetLanguage());
}

// Must run once only: a second run would divide the shares again and multiply the rows by the
// number of languages.
void UserManager::migrateOldScoreLogs()
{
    QList<int> languages;
    for (const QString &id : MultiLang::getStartedTargetLanguagesIds())
        languages << id.toInt();
    if (languages.isEmpty()) {
        qWarning("UserManager migrateOldScoreLogs: no started language, the score logs stay as they are");
        return;
    }

    QList<ScoreLog> logs;
    double total = 0;
    for (const ScoreLog &old : ScoreLog::getAllScoreLogs()) {
        // Rounded up, so no positive score becomes 0: 10 points over 3 languages give each 4, 12
        // in all.
        const double share = std::ceil(double(old.score()) / double(languages.size()));
        total += share;
        // The total adds up one language's shares, in the order the rows are read, so each new row
        // gets the level that language had reached by then.
        const int level = LevelScore::getLevelByScore(qint64(total));
        for (int language : std::as_const(languages)) {
            ScoreLog log;
            log.setTargetLanguage(language);
            log.setScore(int(share));
            log.setLevel(level);
            log.setDate(old.date());
            logs << log;
        }
    }

    // All or nothing: the old rows go only when every new one is written.
    ZivSQLiteHelper::Savepoint step;
    // The deletion comes before the inserts, as it would otherwise take the new rows too.
    bool saved = ScoreLog::deleteAllObjects();
    for (ScoreLog &log : logs)
        saved = log.saveObject() && saved;
    // Not committed, the step rolls back as it goes.
    if (!saved || !step.commit())
        qWarning("UserManager migrateOldScoreLogs: my_score could not be rewritten, it stays as it was");
}

void UserManager::migrateOldStreak() { Profile::migrateOldStreak(); }

// The log is filled but not saved here; a null unit gives a null log.
std::shared_ptr<LearningUnitLog> UserManager::createLogWithLearningUnit(const LearningUnit *unit) const
{
    if (!unit)
        return nullptr;
    // The key's form depends on the unit type: a date string for daily and weekly lessons, id and
    // index for a conversation item (unit 12, index 3 gives "12-3"), otherwise the plain id,
    // except for the tutorial, which is known by its text.
    QString key;
    switch (unit->type()) {
    case LearningUnit::DailyLesson: key = BaseModel::getStringForDate(unit->dailyLessonDate()); break;
    case LearningUnit::WeeklyLesson: key = KVXUtilities::getWeeklyLessonDateString(unit->dailyLessonDate()); break;
    case LearningUnit::ConversationItem: key = QStringLiteral("%1-%2").arg(unit->unitId()).arg(unit->unitIndex()); break;
    default:
        key = unit->unitText() == QLatin1String("tutorial") ? QStringLiteral("tutorial") : QString::number(unit->unitId());
        break;
    }
    auto log = std::make_shared<LearningUnitLog>();
    log->setTargetLanguage(int(MultiLang::getTargetLanguage()));
    log->setUnitType(unit->type());
    log->setUnitId(key);
    log->setStars(unit->currentStars());
    log->setScore(unit->currentScore());
    log->setDifficultyLevel(getDifficultyLevel());
    return log;
}
