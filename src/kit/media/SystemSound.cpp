/*
 * Plays a file through an AudioPlayer that play releases from its unique_ptr, leaving the player's
 * completion to lower the shared count and free it.
 */
#include "kit/media/SystemSound.h"

#include "kit/media/AudioPlayer.h"

#include <atomic>

namespace kit {

namespace {
std::atomic<int> sounding{0};
}

bool SystemSound::play(const QString &path, std::function<void()> completion)
{
    auto player = AudioPlayer::create(path);
    if (!player || !player->prepareToPlay())
        return false;
    AudioPlayer *raw = player.release();
    ++sounding;
    raw->setCompletion([raw, completion = std::move(completion)](bool) {
        --sounding;
        // Deferred because this lambda is called by the player it frees.
        raw->deleteLater();
        if (completion)
            completion();
    });
    if (!raw->play()) {
        --sounding;
        delete raw;
        return false;
    }
    return true;
}

int SystemSound::soundingCount()
{
    return sounding;
}

} // namespace kit
