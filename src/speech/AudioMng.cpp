/*
 * Plays and records the app's sound by setting the audio session's category, replacing the player
 * for that kind of sound and starting it. Most lesson audio goes through playOnSoundPlayer; when
 * such a player reports its end to the manager, audioPlayerDidFinishPlaying tells the delegate,
 * runs a one-shot block and moves the queue on. Delayed starts, segment stops and fades run on the
 * shared clock, each tied to an owner whose end cancels it. The session category is shared by all
 * of them, so the last call to set it wins.
 */
#include "speech/AudioMng.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Check.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/MainThread.h"
#include "kit/media/AudioDecoder.h"
#include "kit/media/StreamPlayer.h"
#include "kit/media/SystemSound.h"
#include "store/PreferencesManager.h"

#include <QFile>
#include <QUrl>
#include <QtDebug>

using Category = kit::AudioSession::Category;

namespace {
constexpr int kBundleLocation = 10;
constexpr float kSegmentRate = 0.7f;
constexpr double kRecordingLimit = 20.0;
} // namespace

// The instance is built by the first call, so that call also activates the audio session.
AudioMng &AudioMng::sharedInstance()
{
    KIT_CHECK_MAIN_THREAD();
    static AudioMng instance;
    return instance;
}

AudioMng::AudioMng()
{
    // The clock must outlive the manager: players cancel their timers when they go.
    kit::Clock::shared();
    preferencesManager_ = &PreferencesManager::sharedManager();
    kit::AudioSession::shared().setActive(true); // errors are of no consequence here
}

AudioMng::~AudioMng()
{
    // The players are destroyed after this body has run. Detaching these two first keeps them from
    // reporting to a manager half gone, or to an outside delegate.
    if (m_SplashSoundPlayer)
        m_SplashSoundPlayer->setDelegate(nullptr);
    if (m_SplashBackgroundSoundPlayer)
        m_SplashBackgroundSoundPlayer->setDelegate(nullptr);
}

bool AudioMng::soundEffectsOn() const
{
    // Asked anew at each call, so a changed preference applies from the next sound on and does not
    // silence one already playing.
    return preferencesManager_->isActivePreferenceWithId(PreferencesManager::SoundEffects);
}

QString AudioMng::bundlePath(const QString &name)
{
    const QString found = kit::AppPaths::pathForResource(name);
    if (!found.isNull())
        return found;
    // A name that is not found still gives a path, in the first resource folder, and the failure
    // shows when the file is opened. Without any folder, "a.mp3" becomes "/a.mp3".
    const QStringList folders = kit::AppPaths::resourceDirectories();
    return QStringLiteral("%1/%2").arg(folders.isEmpty() ? QString() : folders.first(), name);
}

void AudioMng::setCategory(Category category)
{
    kit::AudioSession::shared().setCategory(category); // errors ignored: the sound plays regardless
}

std::unique_ptr<kit::AudioPlayer> AudioMng::makePlayer(const QString &path, kit::AudioPlayerDelegate *reportTo)
{
    KIT_CHECK_MAIN_THREAD();
    // The result is null when the file cannot be opened, so callers must test it. A null
    // `reportTo` makes a player whose end the manager does not hear, as for segments and the
    // children's tune: it runs no block and does not move the queue. Preparing and starting are
    // left to the caller.
    auto player = kit::AudioPlayer::create(path);
    if (player)
        player->setDelegate(reportTo);
    return player;
}

// ---- the sound player

void AudioMng::playOnSoundPlayer(const QString &path, std::optional<Category> category, float rate, bool logOpenFailure)
{
    // Without a category the session keeps the one set last; playAudioSlow relies on this.
    if (category)
        setCategory(*category);
    // The earlier sound player is destroyed here even when the new file cannot be opened. The
    // delegate is chosen per player, so a later setSoundPlayer_delegate applies from the next
    // sound. With an outside delegate the manager is not told of the end itself, and blocks and
    // queue wait unless that delegate passes the call on.
    m_SplashSoundPlayer = makePlayer(path, soundPlayer_delegate_ ? soundPlayer_delegate_ : this);
    if (!m_SplashSoundPlayer) {
        if (logOpenFailure)
            qInfo("Get url failed");
        return;
    }
    if (rate > 0) {
        m_SplashSoundPlayer->setEnableRate(true);
        m_SplashSoundPlayer->setRate(rate);
    }
    if (m_SplashSoundPlayer->prepareToPlay())
        m_SplashSoundPlayer->play();
}

void AudioMng::playAudio(const QString &name)
{
    playOnSoundPlayer(bundlePath(name), Category::Playback, 0);
}

void AudioMng::playAudioWithSpeed(const QString &name, float speed)
{
    playOnSoundPlayer(bundlePath(name), Category::Playback, speed);
}

void AudioMng::playAudioSlow(const QString &name)
{
    playOnSoundPlayer(bundlePath(name), std::nullopt, 0.5f);
}

void AudioMng::playAudioOnDevice(const QString &path)
{
    // A null path leaves the current sound playing; an empty string that is not null goes on to be
    // opened.
    if (path.isNull())
        return;
    playOnSoundPlayer(path, Category::Playback, 0, true);
}

void AudioMng::playAudioWithSpeedOnDevice(const QString &path, float speed)
{
    playOnSoundPlayer(path, Category::Playback, speed);
}

void AudioMng::playSoundEffect(const QString &name)
{
    if (!soundEffectsOn())
        return;
    // The effect takes over the sound player and so cuts off lesson audio under way.
    // playSoundEffectInBackground is the one that overlaps.
    playOnSoundPlayer(bundlePath(name), Category::Ambient, 0);
}

// ---- other playback

void AudioMng::playSoundEffectInBackground(const QString &name)
{
    if (!soundEffectsOn())
        return;
    setCategory(Category::Ambient);
    // Each effect gets a player of its own, kept in the list until it ends or fails to decode.
    // Reporting to the manager is what gets it removed again. A player that cannot be prepared is
    // dropped on return.
    auto player = makePlayer(bundlePath(name), this);
    if (player && player->prepareToPlay()) {
        player->play();
        tempAudioPlayers_.push_back(std::move(player));
    }
}

void AudioMng::playAudio(const QString &path, const AudioSegment &audioSegment)
{
    setCategory(Category::Playback);
    audioSegmentPlayer_ = makePlayer(path, nullptr);
    kit::AudioPlayer *player = audioSegmentPlayer_.get();
    if (!player)
        return;
    player->setEnableRate(true);
    player->setRate(kSegmentRate);
    player->setCurrentTime(audioSegment.start());
    player->prepareToPlay();
    player->play();
    // The stretch lasts its duration at the player's speed; the timer belongs to this player only.
    const double interval = audioSegment.duration() * (1.0 / double(player->rate()));
    // A stretch of 1.4 s at speed 0.7 gives 1.4 × (1 / 0.7) = 2 s. The captured raw pointer
    // depends on the owner argument: replacing or resetting audioSegmentPlayer_ cancels the timer,
    // so a late stop cannot reach a freed player.
    kit::Clock::shared().schedule(interval, [player] { player->stop(); }, player);
}

void AudioMng::playAudioAtURL(const QString &url, float speed)
{
    setCategory(Category::Playback);
    audioPlayer_ = std::make_unique<kit::StreamPlayer>(QUrl(url));
    audioPlayer_->setDidPlayToEnd([this] { itemDidFinishPlaying(); });
    audioPlayer_->play();
    audioPlayer_->setRate(speed);
}

void AudioMng::playInBackground(const QString &path)
{
    // With effects switched off this returns before touching the player, so a background sound
    // already running goes on.
    if (!soundEffectsOn())
        return;
    setCategory(Category::Ambient);
    m_SplashBackgroundSoundPlayer = makePlayer(path, backgroundSoundPlayer_delegate_ ? backgroundSoundPlayer_delegate_ : this);
    if (!m_SplashBackgroundSoundPlayer)
        return;
    // -1 repeats the sound without end, until it is stopped, paused or replaced.
    m_SplashBackgroundSoundPlayer->setNumberOfLoops(-1);
    m_SplashBackgroundSoundPlayer->prepareToPlay();
    m_SplashBackgroundSoundPlayer->play();
}

void AudioMng::playAudioInBackground(const QString &name)
{
    playInBackground(bundlePath(name));
}

void AudioMng::playAudioInBackgroundOnDevice(const QString &path)
{
    playInBackground(path);
}

void AudioMng::playTapSoundEffect()
{
    if (!soundEffectsOn())
        return;
    // A system sound frees itself once it has sounded.
    kit::SystemSound::play(bundlePath(QStringLiteral("select.mp3")));
}

void AudioMng::playAudio(const QString &name, float delay)
{
    setCategory(Category::Playback);
    // The name is copied into the timer because the caller's string may be gone when it fires. The
    // timer is owned by the manager, not by a player, so stopAudio does not cancel the start.
    kit::Clock::shared().schedule(delay, [this, name] { handleTimer(name); }, this);
}

void AudioMng::playAudioEffect(const QString &name, float delay)
{
    // Both conditions are tested when the effect is ordered. The preference is tested again in
    // playSoundEffect when the timer fires, so switching effects off during the delay still
    // silences it.
    if (isSilentModeActive() || !soundEffectsOn())
        return;
    setCategory(Category::Ambient);
    kit::Clock::shared().schedule(delay, [this, name] { handleTimerEffect(name); }, this);
}

void AudioMng::handleTimer(const QString &name)
{
    playAudio(name);
}

void AudioMng::handleTimerEffect(const QString &name)
{
    playSoundEffect(name);
}

void AudioMng::playAudioList(const std::optional<QVariantList> &list)
{
    // Passing no list drops the queue but lets the current sound finish. An empty list starts
    // nothing, since position 0 is already out of range.
    m_audioQueue = list;
    if (m_audioQueue) {
        m_audioIndex = 0;
        playAudioInArray(0);
    }
}

void AudioMng::playAudioInArray(int position)
{
    // Playing a position does not change m_audioIndex, so after a direct call the queue still
    // advances from the index it had.
    if (!m_audioQueue || position < 0 || position >= m_audioQueue->size())
        return;
    const QVariantMap item = m_audioQueue->at(position).toMap();
    // A missing location reads as 0 and therefore counts as a device path. A missing file gives a
    // null string, which playAudioOnDevice ignores.
    const int location = item.value(QStringLiteral("location")).toInt();
    const QString file = item.value(QStringLiteral("file")).toString();
    if (location == kBundleLocation)
        playAudio(file);
    else
        playAudioOnDevice(file);
}

// ---- durations

float AudioMng::getAudioDuration(const QString &name) const
{
    // A file whose duration cannot be read gives 0, which callers cannot tell from an empty sound.
    return float(kit::AudioDecoder::duration(bundlePath(name)).value_or(0.0));
}

float AudioMng::getAudioOnDeviceDuration(const QString &path) const
{
    if (path.isNull())
        return 0;
    return float(kit::AudioDecoder::duration(path).value_or(0.0));
}

float AudioMng::getAudioDurationAtURL(const QString &url) const
{
    Q_UNUSED(url);
    return audioPlayer_ ? float(audioPlayer_->duration()) : 0.0f;
}

// ---- control

void AudioMng::stopAudio()
{
    // The players are released, not just stopped, so continueAudio has nothing to resume
    // afterwards; pauseAudio keeps the player for that. The queue, the blocks, the background
    // sound and overlapping effects are left alone.
    if (m_SplashSoundPlayer)
        m_SplashSoundPlayer->stop();
    m_SplashSoundPlayer.reset();
    if (audioPlayer_)
        audioPlayer_->pause();
    audioPlayer_.reset();
    if (audioSegmentPlayer_)
        audioSegmentPlayer_->stop();
    audioSegmentPlayer_.reset();
}

void AudioMng::pauseAudio()
{
    if (m_SplashSoundPlayer)
        m_SplashSoundPlayer->pause();
}

void AudioMng::continueAudio()
{
    setCategory(Category::Playback);
    if (m_SplashSoundPlayer)
        m_SplashSoundPlayer->play();
}

bool AudioMng::isPlayingAudio() const
{
    return m_SplashSoundPlayer && m_SplashSoundPlayer->isPlaying();
}

void AudioMng::audioInit()
{
    // Dropping the queue keeps a later end from starting its next item. The index may stay as it
    // is, because playAudioList sets it to 0.
    m_audioQueue.reset();
    if (m_SplashSoundPlayer) {
        m_SplashSoundPlayer->stop();
        m_SplashSoundPlayer.reset();
    }
}

void AudioMng::stopBackgroundAudio()
{
    // The player is kept, so continueBackgroundAudio can start it again.
    if (m_SplashBackgroundSoundPlayer)
        m_SplashBackgroundSoundPlayer->stop();
}

void AudioMng::pauseBackgroundAudio()
{
    if (m_SplashBackgroundSoundPlayer)
        m_SplashBackgroundSoundPlayer->pause();
}

void AudioMng::continueBackgroundAudio()
{
    if (m_SplashBackgroundSoundPlayer)
        m_SplashBackgroundSoundPlayer->play();
}

bool AudioMng::isPlayingBackgroundAudio() const
{
    return m_SplashBackgroundSoundPlayer && m_SplashBackgroundSoundPlayer->isPlaying();
}

void AudioMng::setVolume4Background(float volume)
{
    if (!m_SplashBackgroundSoundPlayer)
        return;
    // What is remembered is the volume at the moment of this call, so each change should be paired
    // with a restore before the next one.
    m_originBackgroundVolume = m_SplashBackgroundSoundPlayer->volume();
    m_SplashBackgroundSoundPlayer->setVolume(volume);
}

void AudioMng::restoreVolume4Background()
{
    if (m_SplashBackgroundSoundPlayer)
        m_SplashBackgroundSoundPlayer->setVolume(m_originBackgroundVolume);
}

void AudioMng::setVolume4Sound(float volume)
{
    m_originSoundVolume = m_SplashSoundPlayer ? m_SplashSoundPlayer->volume() : 0.0f;
    if (m_SplashSoundPlayer)
        m_SplashSoundPlayer->setVolume(volume);
}

void AudioMng::restoreVolume4Sound()
{
    if (m_SplashSoundPlayer)
        m_SplashSoundPlayer->setVolume(m_originSoundVolume);
}

bool AudioMng::isSilentModeActive() const
{
    // An empty output route is how the device says nothing would be heard.
    return kit::AudioSession::shared().audioRoute().length() < 1;
}

// ---- blocks

void AudioMng::setAudioAtPathCompletionBlock(Block block)
{
    // A waiting finish block is run now, before the new completion block takes over, and this
    // happens for a null block too. It is cleared before it runs so that a nested call to this
    // method cannot run it twice. The new block is stored last and so wins over one the finish
    // block installs.
    if (audioAtPathFinishBlock_) {
        Block finish = std::move(audioAtPathFinishBlock_);
        audioAtPathFinishBlock_ = nullptr;
        finish();
    }
    audioAtPathCompletionBlock_ = std::move(block);
}

void AudioMng::setAudioAtPathFinishBlock(Block block)
{
    audioAtPathFinishBlock_ = std::move(block);
}

void AudioMng::setAudioAtURLCompletionBlock(Block block)
{
    audioAtURLCompletionBlock_ = std::move(block);
}

// ---- recording

void AudioMng::requestRecordPermissions(Block success, Block error)
{
    // Both blocks are required, as calling an empty std::function throws. They are moved into the
    // callback so that they live until the answer comes.
    KIT_CHECK(success && error, return);
    kit::AudioSession::shared().requestRecordPermission([success = std::move(success), error = std::move(error)](bool granted) {
        if (granted)
            success();
        else
            error();
    });
}

void AudioMng::recordToFilePath(const QString &path)
{
    KIT_CHECK_MAIN_THREAD();
    auto &session = kit::AudioSession::shared();
    // Unlike playback, recording gives up when the session refuses. These early returns report
    // nothing and leave the earlier recorder, if any, in place.
    if (!session.setCategory(Category::Record))
        return;
    if (!session.setActive(true))
        return;
    recorder_ = kit::AudioRecorder::create(path, kit::AudioRecorderSettings{22050, 2, 16});
    if (!recorder_)
        return;
    // Set before recording starts, so that the end reaches audioRecorderDidFinishRecording.
    recorder_->setDelegate(this);
    recorder_->prepareToRecord();
    recorder_->recordForDuration(kRecordingLimit);
}

void AudioMng::stopRecord()
{
    if (recorder_)
        recorder_->stop();
}

void AudioMng::discardRecording()
{
    KIT_CHECK_MAIN_THREAD();
    // Only a running recording is thrown away; a recorder that has already finished keeps its
    // file.
    if (recorder_ && recorder_->isRecording()) {
        // Taken out and deaf first: its stop must not reach the delegate as a finished recording.
        const std::unique_ptr<kit::AudioRecorder> recorder = std::move(recorder_);
        recorder->setDelegate(nullptr);
        recorder->stop();
        // The finish callback normally leaves the Record category, but it has just been detached,
        // so this must be done here.
        setCategory(Category::Ambient);
        QFile::remove(recorder->path());
    }
    if (delegate_)
        delegate_->didDiscardRecording();
}

// ---- the manager's own callbacks

void AudioMng::audioPlayerDidFinishPlaying(kit::AudioPlayer *player, bool successfully)
{
    KIT_CHECK_MAIN_THREAD();
    const QString path = player->path();
    // The callbacks below may free the sound player (by playing or stopping audio) and a new one
    // may take its address; so a finished effect is taken out of the list before they run and
    // `player` is not looked at after them. It is released when this ends.
    std::unique_ptr<kit::AudioPlayer> finishedEffect = takeTempAudioPlayer(player);
    // The delegate hears of successful ends only, whereas the blocks and the queue below go on
    // either way.
    if (successfully && delegate_)
        delegate_->didFinishPlayingFromFilePath(path);

    // The completion block is for the one playback it was installed for: taken out before it runs,
    // so a later playback never replays its follow-up.
    if (audioAtPathCompletionBlock_) {
        Block completion = std::move(audioAtPathCompletionBlock_);
        audioAtPathCompletionBlock_ = nullptr;
        completion();
    } else if (audioAtPathFinishBlock_) {
        // One block runs per end. If both are installed, the completion block goes first and the
        // finish block waits for a later end.
        Block finish = std::move(audioAtPathFinishBlock_);
        audioAtPathFinishBlock_ = nullptr;
        finish();
    }

    if (m_audioQueue) {
        // With three items the index goes 0, 1, 2 and starts each in turn; at 3 it equals the
        // size, and the queue is cleared.
        m_audioIndex += 1;
        if (m_audioIndex < m_audioQueue->size()) {
            playAudioInArray(m_audioIndex);
        } else {
            m_audioIndex = 0;
            m_audioQueue.reset();
        }
    }
}

void AudioMng::audioPlayerDecodeErrorDidOccur(kit::AudioPlayer *player, const QString &error)
{
    Q_UNUSED(error);
    qInfo("Error");
    // This releases an overlapping effect. The sound player is not in that list and stays in
    // place.
    clearTempAudioPlayer(player);
}

void AudioMng::audioRecorderDidFinishRecording(kit::AudioRecorder *recorder, bool successfully)
{
    KIT_CHECK_MAIN_THREAD();
    // Leaves the Record category whether or not the recording succeeded.
    setCategory(Category::Ambient);
    // Copied first, because the delegate may start a new recording, which frees this recorder.
    const QString path = recorder->path();
    if (successfully && delegate_)
        delegate_->didFinishRecordingAtFilePath(path);
}

void AudioMng::itemDidFinishPlaying()
{
    KIT_CHECK_MAIN_THREAD();
    if (audioAtURLCompletionBlock_) {
        // Running a copy lets the block install another in its place without destroying the
        // function being executed.
        Block block = audioAtURLCompletionBlock_; // stays installed
        block();
    }
}

void AudioMng::clearTempAudioPlayer(kit::AudioPlayer *player)
{
    // The returned owner is discarded, which destroys the player at once.
    takeTempAudioPlayer(player);
}

std::unique_ptr<kit::AudioPlayer> AudioMng::takeTempAudioPlayer(kit::AudioPlayer *player)
{
    if (!player)
        return nullptr;
    for (auto it = tempAudioPlayers_.begin(); it != tempAudioPlayers_.end(); ++it) {
        if (it->get() == player) {
            // Ownership is moved out before the erase, which would otherwise destroy the player.
            // The return follows directly, as the erase has invalidated the iterator.
            std::unique_ptr<kit::AudioPlayer> taken = std::move(*it);
            tempAudioPlayers_.erase(it);
            return taken;
        }
    }
    return nullptr;
}

// ---- the children's tune

void AudioMng::playKidsBackgroundAudio()
{
    if (!soundEffectsOn())
        return;
    setCategory(Category::Ambient);
    kidsBackgroundAudioPlayer_ = makePlayer(bundlePath(QStringLiteral("background.mp3")), nullptr);
    if (!kidsBackgroundAudioPlayer_)
        return;
    kidsBackgroundAudioPlayer_->setVolume(getKidsBackgroundAudioDefaultVolume());
    kidsBackgroundAudioPlayer_->setNumberOfLoops(-1);
    kidsBackgroundAudioPlayer_->prepareToPlay();
    kidsBackgroundAudioPlayer_->play();
}

void AudioMng::pauseKidsBackgroundAudio()
{
    // The tune is paused only when the fade has ended, about 0.6 s later. The player is looked up
    // again then, because without one the fade still runs and calls this block.
    fadeOutKidsBackgroundAudioWithCompletion([this] {
        if (kidsBackgroundAudioPlayer_)
            kidsBackgroundAudioPlayer_->pause();
    });
}

void AudioMng::resumeKidsBackgroundAudio()
{
    if (!soundEffectsOn())
        return;
    setCategory(Category::Ambient);
    if (kidsBackgroundAudioPlayer_)
        kidsBackgroundAudioPlayer_->play();
    // The fade starts from the volume the player has now. After a pause that is about 0, so it
    // rises to 0.2 in steps of 0.02.
    fadeInKidsBackgroundAudioWithCompletion(nullptr);
}

bool AudioMng::isKidsBackgroundAudioPlaying() const
{
    return kidsBackgroundAudioPlayer_ && kidsBackgroundAudioPlayer_->isPlaying();
}

void AudioMng::fadeInKidsBackgroundAudioWithCompletion(Block completion)
{
    setKidsBackgroundAudioVolumeAnimatedTo(getKidsBackgroundAudioDefaultVolume(), std::move(completion));
}

void AudioMng::fadeOutKidsBackgroundAudioWithCompletion(Block completion)
{
    setKidsBackgroundAudioVolumeAnimatedTo(0, std::move(completion));
}

void AudioMng::setKidsBackgroundAudioVolumeAnimatedTo(float volume, Block completion)
{
    kit::AudioPlayer *player = kidsBackgroundAudioPlayer_.get();
    // Without a player the steps change no volume but still lead to the completion.
    setVolumeAnimatedFrom(player ? player->volume() : 0.0f, volume, player, std::move(completion));
}

void AudioMng::setVolumeAnimatedFrom(float from, float to, kit::AudioPlayer *player, Block completion)
{
    // The divisor must match the maximum step of 10 passed below, or the fade misses its target.
    // From 0.2 to 0, each step adds -0.02.
    const float increment = (to - from) / 10;
    incrementVolumeAnimated(increment, 0, 10.0f, 0.06f, player, std::move(completion));
}

void AudioMng::incrementVolumeAnimated(float increment, int step, float maximumStep, float delay,
                                       kit::AudioPlayer *player, Block completion)
{
    // Steps 0 to 9 change the volume, the first at once, and step 10 only completes, after 10 ×
    // 0.06 = 0.6 s. The test is for equality, so the maximum must be a whole number not below the
    // starting step; with 9.5 the steps would go on without end.
    if (float(step) == maximumStep) {
        if (completion)
            completion();
        return;
    }
    // The step is added to the player's present volume, so a volume set from elsewhere during the
    // fade shifts where it ends.
    if (player)
        player->setVolume(player->volume() + increment);
    // The steps follow their player: once it is gone, the fade (and its completion) is dropped.
    const QObject *owner = player ? static_cast<const QObject *>(player) : this;
    kit::Clock::shared().schedule(delay, [=, this] {
        incrementVolumeAnimated(increment, step + 1, maximumStep, delay, player, completion);
    }, owner);
}
