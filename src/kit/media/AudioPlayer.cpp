/*
 * Plays a decoded file against the shared clock, with the audio device merely following along.
 * While playing, position_ and anchorTime_ together give the current time, and a scheduled clock
 * event marks the end; pausing folds the elapsed time back into position_. A change of position or
 * speed during playback therefore stops the timeline, updates the fields and starts it again,
 * which also gives the sink a new start frame.
 */
#include "kit/media/AudioPlayer.h"

#include "kit/media/PcmSink.h"
#include "kit/media/TimeStretch.h"

#include <algorithm>
#include <cmath>

namespace kit {

std::unique_ptr<AudioPlayer> AudioPlayer::create(const QString &path, QString *error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file given");
        return nullptr;
    }
    const auto duration = AudioDecoder::duration(path);
    if (!duration) {
        if (error)
            *error = QStringLiteral("cannot open %1 as audio").arg(path);
        return nullptr;
    }
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(path, *duration));
}

AudioPlayer::AudioPlayer(const QString &path, double duration) : path_(path), duration_(duration) {}

AudioPlayer::~AudioPlayer()
{
    stopTimeline();
}

bool AudioPlayer::prepareToPlay()
{
    if (pcm_)
        return true;
    // Decode in the format the device takes, or the file's own when nothing will hear it.
    int rate = 0, channels = 0;
    // The first decode finds the file's own format; a second follows only if the device wants
    // another rate or channel count.
    if (const auto probe = AudioDecoder::decodeFile(path_, 0, 0)) {
        if (const auto format = PcmSink::preferredFormat(probe->sampleRate, probe->channels)) {
            if (format->sampleRate() != probe->sampleRate || format->channelCount() != probe->channels) {
                rate = format->sampleRate();
                channels = format->channelCount();
            }
        }
        if (rate == 0) {
            pcm_ = std::move(*probe);
            return true;
        }
    } else {
        return false;
    }
    auto pcm = AudioDecoder::decodeFile(path_, rate, channels);
    if (!pcm)
        return false;
    pcm_ = std::move(*pcm);
    return true;
}

double AudioPlayer::effectiveRate() const
{
    return enableRate_ ? double(rate_) : 1.0;
}

double AudioPlayer::currentTime() const
{
    if (!playing_)
        return position_;
    // Clock time counts at the playing speed: 4 s after an anchor at position 10, at rate 1.5,
    // gives 16.
    const double t = position_ + (Clock::shared().now() - anchorTime_) * effectiveRate();
    return std::min(t, duration_);
}

bool AudioPlayer::play()
{
    if (playing_)
        return true;
    if (!prepareToPlay())
        return false;
    if (position_ >= duration_)
        position_ = 0;
    // The count is copied here, so setNumberOfLoops() during playback does not affect the repeats
    // already under way.
    loopsLeft_ = loops_;
    playing_ = true;
    startTimeline();
    return true;
}

void AudioPlayer::pause()
{
    if (!playing_)
        return;
    position_ = currentTime();
    playing_ = false;
    stopTimeline();
}

void AudioPlayer::stop()
{
    pause();
}

void AudioPlayer::setCurrentTime(double seconds)
{
    const double clamped = std::clamp(seconds, 0.0, duration_);
    if (!playing_) {
        position_ = clamped;
        return;
    }
    stopTimeline();
    position_ = clamped;
    startTimeline();
}

void AudioPlayer::setVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (sink_)
        sink_->setVolume(volume_);
}

void AudioPlayer::setRate(float rate)
{
    const float clamped = std::clamp(rate, 0.5f, 2.0f);
    if (!playing_) {
        rate_ = clamped;
        return;
    }
    // The position must be fixed at the old speed first, or the time already played would be
    // recounted at the new one.
    position_ = currentTime();
    stopTimeline();
    rate_ = clamped;
    startTimeline();
}

void AudioPlayer::setEnableRate(bool enable)
{
    if (!playing_) {
        enableRate_ = enable;
        return;
    }
    position_ = currentTime();
    stopTimeline();
    enableRate_ = enable;
    startTimeline();
}

bool AudioPlayer::isSounding() const
{
    return sink_ != nullptr;
}

void AudioPlayer::startTimeline()
{
    anchorTime_ = Clock::shared().now();
    // File seconds become clock seconds: for a 10 s file at position 4 and rate 2, the end comes
    // in 3 s.
    const double remaining = std::max(0.0, duration_ - position_) / effectiveRate();
    endToken_ = Clock::shared().schedule(remaining, [this] { reachedEnd(); }, this);
    startSink();
}

void AudioPlayer::stopTimeline()
{
    if (endToken_) {
        Clock::shared().cancel(endToken_);
        endToken_ = 0;
    }
    stopSink();
}

void AudioPlayer::reachedEnd()
{
    // The event has fired, so stopTimeline() must not find its token and cancel it.
    endToken_ = 0;
    stopSink();
    // Zero means no repeats remain; a negative count is never lowered and so loops without end.
    if (loopsLeft_ != 0) {
        if (loopsLeft_ > 0)
            --loopsLeft_;
        position_ = 0;
        startTimeline();
        return;
    }
    playing_ = false;
    position_ = 0;
    // The delegate may delete this player: nothing of it is touched after the calls.
    AudioPlayerDelegate *delegate = delegate_;
    auto completion = completion_;
    if (delegate)
        delegate->audioPlayerDidFinishPlaying(this, true);
    if (completion)
        completion(true);
}

void AudioPlayer::startSink()
{
    if (!pcm_ || pcm_->samples.empty())
        return;
    const double rate = effectiveRate();
    const PcmBuffer *source = &*pcm_;
    if (std::abs(rate - 1.0) > 1e-6) {
        // Stretching covers the whole file, so the result is kept until a different stretched rate
        // is needed.
        if (!stretched_ || std::abs(stretchedRate_ - rate) > 1e-6) {
            stretched_ = TimeStretch::apply(*pcm_, rate);
            stretchedRate_ = rate;
        }
        source = &*stretched_;
    }
    // The stretched buffer has its own time scale: position 6 at rate 1.5 lies at 4 s, which is
    // frame 176400 at 44100 Hz.
    const qint64 fromFrame = qint64(std::llround(position_ / rate * source->sampleRate));
    sink_ = PcmSink::start(*source, fromFrame, volume_);
}

void AudioPlayer::stopSink()
{
    sink_.reset();
}

} // namespace kit
