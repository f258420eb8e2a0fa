#pragma once

#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/AudioSession.h"
#include "speech/AudioManagerDelegate.h"
#include "speech/AudioSegment.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PreferencesManager;
namespace kit {
class StreamPlayer;
}

// The app's one audio manager: lesson audio at normal and slow speed, sound effects gated by the
// sound-effects preference, looping background sound, timed word segments, audio from a URL,
// overlapping effects, the children's tune with fades, and recording with its 20 s limit. One
// player per kind of sound; every end is reported through blocks and the delegate. Main thread only.
//
// Files are named three ways: a bundle name (a file among the app's resources), a device path, or
// a URL string (playAudioAtURL only).
class AudioMng : public QObject, public kit::AudioPlayerDelegate, public kit::AudioRecorderDelegate
{
public:
    using Block = std::function<void()>;

    static AudioMng &sharedInstance();
    ~AudioMng() override;

    // Lesson audio and effects on the sound player (each call replaces the one before).
    void playAudio(const QString &name);
    void playAudioWithSpeed(const QString &name, float speed);
    void playAudioSlow(const QString &name);
    void playAudioOnDevice(const QString &path);
    void playAudioWithSpeedOnDevice(const QString &path, float speed);
    void playSoundEffect(const QString &name);

    // Other playback.
    void playSoundEffectInBackground(const QString &name);
    void playAudio(const QString &path, const AudioSegment &audioSegment);
    void playAudioAtURL(const QString &url, float speed);
    void playAudioInBackground(const QString &name);
    void playAudioInBackgroundOnDevice(const QString &path);
    void playTapSoundEffect();
    void playAudio(const QString &name, float delay);
    void playAudioEffect(const QString &name, float delay);
    void handleTimer(const QString &name);
    void handleTimerEffect(const QString &name);
    // Items are maps with "location" (10: a bundle name, anything else: a device path) and "file".
    void playAudioList(const std::optional<QVariantList> &list);
    void playAudioInArray(int position);

    // Durations in seconds at normal speed, read without playing.
    float getAudioDuration(const QString &name) const;
    float getAudioOnDeviceDuration(const QString &path) const;
    // The duration of the item the last playAudioAtURL started (the argument is not consulted); 0
    // while none or while it has not arrived.
    float getAudioDurationAtURL(const QString &url) const;

    // Control.
    void stopAudio();
    void pauseAudio();
    void continueAudio();
    bool isPlayingAudio() const;
    kit::AudioPlayer *getAudioPlayer() const { return m_SplashSoundPlayer.get(); }
    kit::AudioPlayer *getAudioBackgroundPlayer() const { return m_SplashBackgroundSoundPlayer.get(); }
    void audioInit();
    void stopBackgroundAudio();
    void pauseBackgroundAudio();
    void continueBackgroundAudio();
    bool isPlayingBackgroundAudio() const;
    void setVolume4Background(float volume);
    void restoreVolume4Background();
    void setVolume4Sound(float volume);
    void restoreVolume4Sound();
    bool isSilentModeActive() const;

    // Blocks and delegates. The completion block runs once, after the next file playback the
    // manager hears of; the finish block likewise, when no completion block is installed.
    void setAudioAtPathCompletionBlock(Block block);
    void setAudioAtPathFinishBlock(Block block);
    void setAudioAtURLCompletionBlock(Block block);
    Block audioAtPathCompletionBlock() const { return audioAtPathCompletionBlock_; }
    Block audioAtPathFinishBlock() const { return audioAtPathFinishBlock_; }
    Block audioAtURLCompletionBlock() const { return audioAtURLCompletionBlock_; }
    // The three delegates are not owned; clear them before their objects go.
    AudioManagerDelegate *delegate() const { return delegate_; }
    void setDelegate(AudioManagerDelegate *delegate) { delegate_ = delegate; }
    kit::AudioPlayerDelegate *soundPlayer_delegate() const { return soundPlayer_delegate_; }
    void setSoundPlayer_delegate(kit::AudioPlayerDelegate *d) { soundPlayer_delegate_ = d; }
    kit::AudioPlayerDelegate *backgroundSoundPlayer_delegate() const { return backgroundSoundPlayer_delegate_; }
    void setBackgroundSoundPlayer_delegate(kit::AudioPlayerDelegate *d) { backgroundSoundPlayer_delegate_ = d; }

    // Recording.
    void requestRecordPermissions(Block success, Block error);
    void recordToFilePath(const QString &path);
    void stopRecord();
    // Ends the hold on the microphone without keeping anything (the recording screen closes, the
    // app leaves the foreground): a recording under way stops at once, its file is deleted and no
    // finish is reported. The delegate hears of it, also when no recording had started yet.
    void discardRecording();
    kit::AudioRecorder *recorder() const { return recorder_.get(); }

    // The manager's own callbacks.
    void audioPlayerDidFinishPlaying(kit::AudioPlayer *player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(kit::AudioPlayer *player, const QString &error) override;
    void audioRecorderDidFinishRecording(kit::AudioRecorder *recorder, bool successfully) override;
    void itemDidFinishPlaying();
    void clearTempAudioPlayer(kit::AudioPlayer *player);

    // The children's background tune.
    void playKidsBackgroundAudio();
    float getKidsBackgroundAudioDefaultVolume() const { return 0.2f; }
    void pauseKidsBackgroundAudio();
    void resumeKidsBackgroundAudio();
    bool isKidsBackgroundAudioPlaying() const;
    void fadeInKidsBackgroundAudioWithCompletion(Block completion);
    void fadeOutKidsBackgroundAudioWithCompletion(Block completion);
    void setKidsBackgroundAudioVolumeAnimatedTo(float volume, Block completion);

    // Volume fades: ten equal steps 0.06 s apart, the completion 0.6 s after the start.
    void setVolumeAnimatedFrom(float from, float to, kit::AudioPlayer *player, Block completion);
    void incrementVolumeAnimated(float increment, int step, float maximumStep, float delay, kit::AudioPlayer *player,
                                 Block completion);

    // Read-only views of the players, for screens that show progress and for tests.
    kit::AudioPlayer *audioSegmentPlayer() const { return audioSegmentPlayer_.get(); }
    kit::AudioPlayer *kidsBackgroundAudioPlayer() const { return kidsBackgroundAudioPlayer_.get(); }
    kit::StreamPlayer *audioPlayer() const { return audioPlayer_.get(); }
    int tempAudioPlayersCount() const { return int(tempAudioPlayers_.size()); }
    std::optional<QVariantList> audioQueue() const { return m_audioQueue; }
    int audioIndex() const { return m_audioIndex; }

private:
    AudioMng();
    bool soundEffectsOn() const;
    static QString bundlePath(const QString &name);
    // A prepared player of the file reporting to `reportTo`, or nullptr when it cannot be opened.
    std::unique_ptr<kit::AudioPlayer> makePlayer(const QString &path, kit::AudioPlayerDelegate *reportTo);
    // Replaces the sound player with one of the file; a rate of 0 leaves the speed alone.
    void playOnSoundPlayer(const QString &path, std::optional<kit::AudioSession::Category> category, float rate,
                           bool logOpenFailure = false);
    void playInBackground(const QString &path);
    static void setCategory(kit::AudioSession::Category category);
    // Takes the player out of the overlapping effects; nothing when it is not one of them.
    std::unique_ptr<kit::AudioPlayer> takeTempAudioPlayer(kit::AudioPlayer *player);

    std::optional<QVariantList> m_audioQueue;
    int m_audioIndex = 0;
    float m_originSoundVolume = 0;
    float m_originBackgroundVolume = 0;
    std::unique_ptr<kit::AudioPlayer> m_SplashBackgroundSoundPlayer;
    std::unique_ptr<kit::AudioPlayer> m_SplashSoundPlayer;
    AudioManagerDelegate *delegate_ = nullptr;
    kit::AudioPlayerDelegate *soundPlayer_delegate_ = nullptr;
    kit::AudioPlayerDelegate *backgroundSoundPlayer_delegate_ = nullptr;
    Block audioAtURLCompletionBlock_;
    Block audioAtPathCompletionBlock_;
    Block audioAtPathFinishBlock_;
    std::unique_ptr<kit::AudioRecorder> recorder_;
    std::unique_ptr<kit::StreamPlayer> audioPlayer_;
    std::unique_ptr<kit::AudioPlayer> audioSegmentPlayer_;
    PreferencesManager *preferencesManager_ = nullptr;
    std::vector<std::unique_ptr<kit::AudioPlayer>> tempAudioPlayers_;
    std::unique_ptr<kit::AudioPlayer> kidsBackgroundAudioPlayer_;
};
