#pragma once

#include "speech/SpeechRecognitionResult.h"

#include <QString>
#include <optional>

// Recognition results of audio files per target language, kept for the run so a file is
// recognised once. The shared cache keeps them among the app's caches (CacheManager); tests may
// put another cache in its place.
class SpeechResultCache
{
public:
    virtual ~SpeechResultCache() = default;
    virtual std::optional<SpeechRecognitionResult> getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language) = 0;
    virtual void setSpeechRecognitionResult(const SpeechRecognitionResult &result, const QString &path, qint32 language) = 0;

    static SpeechResultCache &shared();
    // Not owned; null restores the app's caches.
    static void setShared(SpeechResultCache *cache);
};
