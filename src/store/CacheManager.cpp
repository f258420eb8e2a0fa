/*
 * Answers progress questions from hash tables in memory and goes to the database on a miss. A
 * lookup builds a text key, searches its table under lock_, and on a miss copies sources_ to ask
 * the supplied callback or, for the two completion tests, the built-in query, then stores the
 * answer. The setters overwrite one entry and the invalidate methods empty a whole table; code
 * that changes the underlying rows must call one of them, or the old answer keeps being returned.
 * Recognition results have no database behind them here.
 */
#include "store/CacheManager.h"

#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

CacheManager &CacheManager::sharedManager()
{
    static CacheManager instance;
    return instance;
}

CacheManager::CacheManager() = default;

void CacheManager::setSources(Sources sources)
{
    QMutexLocker lock(&lock_);
    sources_ = std::move(sources);
}

CacheManager::Sources CacheManager::sources() const
{
    // Hands out a copy, so the callbacks run with lock_ free and may use this cache themselves.
    // QMutex is not recursive by default: calling this with the lock already held would deadlock.
    QMutexLocker lock(&lock_);
    return sources_;
}

QString CacheManager::getKeyForUnitWithId(int unitId, int language, int difficulty)
{
    // Lesson 12 in language 3 at difficulty 2 gives "12-3-2". Categories use the same form without
    // clashing, because their answers live in a separate table.
    return QStringLiteral("%1-%2-%3").arg(unitId).arg(language).arg(difficulty);
}

QString CacheManager::getKeyForDailyLessonWithDate(const QString &date, int language) { return QStringLiteral("%1-%2").arg(date).arg(language); }

QString CacheManager::getKeyForSpeechRecognitionWithAudioFilePath(const QString &path, int language)
{
    return QStringLiteral("%1-%2").arg(path).arg(language);
}

QString CacheManager::getCompletionOfCategory(int category, int language, int difficulty)
{
    const QString key = getKeyForUnitWithId(category, language, difficulty);
    {
        // The block releases the lock before sources() below takes it again, and keeps a slow
        // query from blocking other threads.
        QMutexLocker lock(&lock_);
        const auto found = categoryCompletionCache_.constFind(key);
        if (found != categoryCompletionCache_.constEnd())
            return *found;
    }
    const auto compute = sources().getDatabaseCompletionOfCategory;
    if (!compute)
        return QString();
    const QString value = compute(category);
    QMutexLocker lock(&lock_);
    categoryCompletionCache_.insert(key, value);
    return value;
}

void CacheManager::setCategoryCompletion(int category, int language, int difficulty)
{
    // Computes anew without looking at the cached entry; with no callback set, that entry stays as
    // it was.
    const auto compute = sources().getDatabaseCompletionOfCategory;
    if (!compute)
        return;
    const QString value = compute(category);
    QMutexLocker lock(&lock_);
    categoryCompletionCache_.insert(getKeyForUnitWithId(category, language, difficulty), value);
}

void CacheManager::invalidateCategoryCompletionCache()
{
    QMutexLocker lock(&lock_);
    categoryCompletionCache_.clear();
}

bool CacheManager::isLessonCompleted(int lesson, int language, int difficulty)
{
    const QString key = getKeyForUnitWithId(lesson, language, difficulty);
    {
        QMutexLocker lock(&lock_);
        const auto found = completedLessonsCache_.constFind(key);
        if (found != completedLessonsCache_.constEnd())
            return *found;
    }
    const auto ask = sources().isDatabaseLessonCompleted;
    const bool completed = ask ? ask(lesson, language, difficulty) : databaseLessonCompleted(lesson, language, difficulty);
    QMutexLocker lock(&lock_);
    completedLessonsCache_.insert(key, completed);
    return completed;
}

void CacheManager::setLessonCompleted(int lesson, int language, int difficulty)
{
    // Replaces a cached false, so a lesson finished after it was first asked about reads as done
    // without a query. The database is not touched here.
    QMutexLocker lock(&lock_);
    completedLessonsCache_.insert(getKeyForUnitWithId(lesson, language, difficulty), true);
}

void CacheManager::invalidateCompletedLessonsCache()
{
    QMutexLocker lock(&lock_);
    completedLessonsCache_.clear();
}

bool CacheManager::isDailyLessonCompleted(const QString &date, int language)
{
    const QString key = getKeyForDailyLessonWithDate(date, language);
    {
        QMutexLocker lock(&lock_);
        const auto found = completedDailyLessonsCache_.constFind(key);
        if (found != completedDailyLessonsCache_.constEnd())
            return *found;
    }
    const auto ask = sources().isDatabaseDailyLessonCompleted;
    const bool completed = ask ? ask(date, language) : databaseDailyLessonCompleted(date, language);
    QMutexLocker lock(&lock_);
    completedDailyLessonsCache_.insert(key, completed);
    return completed;
}

void CacheManager::setDailyLessonCompleted(const QString &date, int language)
{
    QMutexLocker lock(&lock_);
    completedDailyLessonsCache_.insert(getKeyForDailyLessonWithDate(date, language), true);
}

void CacheManager::invalidateCompletedDailyLessonsCache()
{
    QMutexLocker lock(&lock_);
    completedDailyLessonsCache_.clear();
}

std::any CacheManager::getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language)
{
    QMutexLocker lock(&lock_);
    return speechRecognitionResultsCache_.value(getKeyForSpeechRecognitionWithAudioFilePath(path, language));
}

void CacheManager::setSpeechRecognitionResult(std::any result, const QString &path, qint32 language)
{
    QMutexLocker lock(&lock_);
    speechRecognitionResultsCache_.insert(getKeyForSpeechRecognitionWithAudioFilePath(path, language), std::move(result));
}

bool CacheManager::databaseLessonCompleted(int lesson, int language, int difficulty)
{
    const QString difficultyName = Util::getEnglishDifficultyLevelName(difficulty);
    // The name becomes part of a column name, which SQL cannot take as a bound value, hence the
    // text substitution below. A level without a name has no column to ask and counts as not
    // completed.
    if (difficultyName.isNull())
        return false;
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT COUNT(id) AS count FROM lesson_complete WHERE target_language_id = ? AND lesson_id = ? "
                                          "AND finished_count > 0 AND stars_%1 > 0")
                               .arg(difficultyName),
                           {language, lesson}});
    // COUNT yields a row even when nothing matches, so an empty list means the read gave no
    // result; that too reads as not completed.
    return !rows.isEmpty() && rows.first().value(QStringLiteral("count")).toInt() > 0;
}

bool CacheManager::databaseDailyLessonCompleted(const QString &date, int language)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT COUNT(id) AS count FROM %1 WHERE target_language_id = ? AND date = ? AND finished_count > 0")
                               .arg(Util::getPeriodicLessonsCompletedTableNameForType(0)),
                           {language, date}});
    return !rows.isEmpty() && rows.first().value(QStringLiteral("count")).toInt() > 0;
}
