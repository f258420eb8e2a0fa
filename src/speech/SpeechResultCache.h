#pragma once

#include "speech/SpeechRecognitionResult.h"

#include <QString>
#include <optional>

// Recognition results of audio files per target language, kept for the run so a file is
// recognised once. CacheManager holds the app's caches: it installs itself with setShared();
// until then an in-memory cache stands in.
class SpeechResultCache
{
public:
    virtual ~SpeechResultCache() = default;
    virtual std::optional<SpeechRecognitionResult> getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language) = 0;
    virtual void setSpeechRecognitionResult(const SpeechRecognitionResult &result, const QString &path, qint32 language) = 0;

    static SpeechResultCache &shared();
    // Not owned; null restores the in-memory stand-in.
    static void setShared(SpeechResultCache *cache);
};
