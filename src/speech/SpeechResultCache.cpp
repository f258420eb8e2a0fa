/*
 * Gives access to recognition results through one shared cache that can be swapped. Unless another
 * cache is installed, calls go to CacheManager, whose values come back as std::any and need a type
 * check.
 */
#include "speech/SpeechResultCache.h"

#include "store/CacheManager.h"

#include <atomic>

namespace {

// The results as CacheManager keeps them: values of the recognisers' own type.
class CachedSpeechResults final : public SpeechResultCache
{
public:
    std::optional<SpeechRecognitionResult> getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language) override
    {
        const std::any kept = CacheManager::sharedManager().getSpeechRecognitionResultForAudioFilePath(path, language);
        // The pointer form of any_cast yields null instead of throwing, so an empty or differently
        // typed value counts as a miss.
        if (const auto *result = std::any_cast<SpeechRecognitionResult>(&kept))
            return *result;
        return std::nullopt;
    }
    void setSpeechRecognitionResult(const SpeechRecognitionResult &result, const QString &path, qint32 language) override
    {
        CacheManager::sharedManager().setSpeechRecognitionResult(result, path, language);
    }
};

// Atomic for the pointer only; an installed cache must outlive its use.
std::atomic<SpeechResultCache *> g_installed = nullptr;

} // namespace

SpeechResultCache &SpeechResultCache::shared()
{
    static CachedSpeechResults cached;
    SpeechResultCache *installed = g_installed.load();
    return installed ? *installed : cached;
}

void SpeechResultCache::setShared(SpeechResultCache *cache) { g_installed = cache; }
