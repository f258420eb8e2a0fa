#pragma once

#include "kit/foundation/Clock.h"
#include "kit/media/AudioDecoder.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class AudioPlayer;
class PcmSink;

// Hears how a player's playback ended. Both operations are optional.
class AudioPlayerDelegate
{
public:
    virtual ~AudioPlayerDelegate() = default;
    // The playback reached its end (after its last loop). The player may be deleted from here.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer *player, bool successfully)
    {
        Q_UNUSED(player);
        Q_UNUSED(successfully);
    }
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer *player, const QString &error)
    {
        Q_UNUSED(player);
        Q_UNUSED(error);
    }
};

// Plays one audio file (MP3, WAV, M4A/AAC, CAF, ...): loops, volume, speed with the pitch kept,
// current time and seeking. Its progress and its end follow kit::Clock, so at virtual time a player
// finishes exactly duration / rate after it started; when an output device exists the samples also
// go to it through a QAudioSink, otherwise it plays silently.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    // A player of the file, its duration read from the container; nullptr with the reason in
    // `error` when the file cannot be opened as audio.
    static std::unique_ptr<AudioPlayer> create(const QString &path, QString *error = nullptr);
    ~AudioPlayer() override;

    QString path() const { return path_; }
    // Seconds at normal speed, known before playing.
    double duration() const { return duration_; }

    // Decodes the samples. False when the file cannot be decoded; such a player never plays.
    bool prepareToPlay();
    bool isPrepared() const { return pcm_.has_value(); }
    // Starts or resumes from currentTime(); prepares first when needed. False when it cannot play.
    bool play();
    void pause();
    // Ends playback without reporting an end; the position stays where it was.
    void stop();
    bool isPlaying() const { return playing_; }

    double currentTime() const;
    void setCurrentTime(double seconds);

    float volume() const { return volume_; }
    void setVolume(float volume);

    // The speed: 0.5 to 2.0, effective only while enableRate() is true; the pitch is kept.
    float rate() const { return rate_; }
    void setRate(float rate);
    bool enableRate() const { return enableRate_; }
    void setEnableRate(bool enable);

    // Plays this many more times after the first; -1 loops until stopped.
    int numberOfLoops() const { return loops_; }
    void setNumberOfLoops(int loops) { loops_ = loops; }

    // Not owned; the delegate must outlive the player or be cleared first.
    AudioPlayerDelegate *delegate() const { return delegate_; }
    void setDelegate(AudioPlayerDelegate *delegate) { delegate_ = delegate; }
    // Run at the end of the playback, after the delegate.
    void setCompletion(std::function<void(bool successfully)> completion) { completion_ = std::move(completion); }

    // Whether the samples are also going to an audio device now.
    bool isSounding() const;

private:
    AudioPlayer(const QString &path, double duration);
    double effectiveRate() const;
    void startTimeline();
    void stopTimeline();
    void reachedEnd();
    void startSink();
    void stopSink();

    QString path_;
    double duration_ = 0;
    std::optional<PcmBuffer> pcm_;
    std::optional<PcmBuffer> stretched_;
    double stretchedRate_ = 1;
    bool playing_ = false;
    double position_ = 0; // seconds into the file at anchorTime_
    double anchorTime_ = 0;
    Clock::Token endToken_ = 0;
    float volume_ = 1;
    float rate_ = 1;
    bool enableRate_ = false;
    int loops_ = 0;
    int loopsLeft_ = 0;
    AudioPlayerDelegate *delegate_ = nullptr;
    std::function<void(bool)> completion_;
    std::unique_ptr<PcmSink> sink_;
};

} // namespace kit
