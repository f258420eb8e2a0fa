#pragma once

#include "speech/SpeechResultCache.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>

// In-memory caches that spare repeated database queries: category completion, completed lessons,
// completed daily lessons (read-through: a miss asks the progress or periodic-lesson code and keeps
// the answer, NO included) and speech-recognition results of audio files. Thread-safe; empty at
// every start. Created on first use, it becomes the recognisers' result cache.
class CacheManager final : public SpeechResultCache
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

    std::optional<SpeechRecognitionResult> getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language) override;
    void setSpeechRecognitionResult(const SpeechRecognitionResult &result, const QString &path, qint32 language) override;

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
    QHash<QString, SpeechRecognitionResult> speechRecognitionResultsCache_;
};
