#include "speech/SpeechResultCache.h"

#include <QHash>
#include <mutex>

namespace {

class MemorySpeechResultCache final : public SpeechResultCache
{
public:
    std::optional<SpeechRecognitionResult> getSpeechRecognitionResultForAudioFilePath(const QString &path, qint32 language) override
    {
        std::lock_guard lock(mutex_);
        const auto found = results_.constFind({path, language});
        if (found == results_.constEnd())
            return std::nullopt;
        return *found;
    }
    void setSpeechRecognitionResult(const SpeechRecognitionResult &result, const QString &path, qint32 language) override
    {
        std::lock_guard lock(mutex_);
        results_.insert({path, language}, result);
    }

private:
    std::mutex mutex_;
    QHash<std::pair<QString, qint32>, SpeechRecognitionResult> results_;
};

SpeechResultCache *g_installed = nullptr;

} // namespace

SpeechResultCache &SpeechResultCache::shared()
{
    static MemorySpeechResultCache memory;
    return g_installed ? *g_installed : memory;
}

void SpeechResultCache::setShared(SpeechResultCache *cache) { g_installed = cache; }
