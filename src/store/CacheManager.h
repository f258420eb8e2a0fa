#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <any>
#include <functional>

// In-memory caches that spare repeated database queries: category completion, completed lessons,
// completed daily lessons (read-through: a miss asks the progress or periodic-lesson code and keeps
// the answer, NO included) and speech-recognition results of audio files. Thread-safe; empty at
// every start. The recognition results are the recognisers' own type, which the store does not
// know: it keeps them as they are given (the speech side's result cache reads and writes them).
class CacheManager final
{
public:
    // The database answers behind the progress caches. The progress and periodic-lesson code fill
    // them at start-up; the two completion tests read the user database themselves while unset.
    struct Sources
    {
        std::function<QString(int category)> getDatabaseCompletionOfCategory; // unset: a miss gives null, not kept
        std::function<bool(int lesson, int language, int difficulty)> isDatabaseLessonCompleted;
        std::function<bool(const QString &date, int language)> isDatabaseDailyLessonCompleted;
    };

    static CacheManager &sharedManager();
    void setSources(Sources sources);

    static QString getKeyForUnitWithId(int unitId, int language, int difficulty);
    static QString getKeyForDailyLessonWithDate(const QString &date, int language);
    static QString getKeyForSpeechRecognitionWithAudioFilePath(const QString &path, int language);

    QString getCompletionOfCategory(int category, int language, int difficulty);
    void setCategoryCompletion(int category, int language, int difficulty);
    void invalidateCategoryCompletionCache();

    bool isLessonCompleted(int lesson, int language, int difficulty);
    void setLessonCompleted(int lesson, int language, int difficulty);
    void invalidateCompletedLessonsCache();

    bool isDailyLessonCompleted(const QString &date, int language);
    void setDailyLessonCompleted(const QString &date, int language);
    void invalidateCompletedDailyLessonsCache();

    // An empty value when nothing is kept for the file in that language.
    std::any getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language);
    void setSpeechRecognitionResult(std::any result, const QString &path, qint32 language);

    // The default database answers (the queries of the progress and periodic-lesson code).
    static bool databaseLessonCompleted(int lesson, int language, int difficulty);
    static bool databaseDailyLessonCompleted(const QString &date, int language);

private:
    CacheManager();
    Sources sources() const;

    mutable QMutex lock_;
    Sources sources_;
    QHash<QString, QString> categoryCompletionCache_;
    QHash<QString, bool> completedLessonsCache_;
    QHash<QString, bool> completedDailyLessonsCache_;
    QHash<QString, std::any> speechRecognitionResultsCache_;
};
