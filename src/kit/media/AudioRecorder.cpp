/*
 * Records by clock time: record() notes the start, and stop() turns the elapsed seconds into a
 * frame count, takes that many from the input, writes them to the file in one go and tells the
 * delegate. Until then the sound stays with the input and nothing is written. Each recording uses
 * a fresh input, opened by prepareToRecord() and released by stop().
 */
#include "kit/media/AudioRecorder.h"

#include "kit/media/AudioInput.h"
#include "kit/media/PcmFile.h"

#include <QFileInfo>
#include <cmath>

namespace kit {

std::unique_ptr<AudioRecorder> AudioRecorder::create(const QString &path, const AudioRecorderSettings &settings,
                                                     QString *error)
{
    if (path.isEmpty() || settings.sampleRate <= 0 || settings.channels <= 0 || settings.channels > 8) {
        if (error)
            *error = QStringLiteral("cannot record to \"%1\" at %2 Hz, %3 channels")
                         .arg(path).arg(settings.sampleRate).arg(settings.channels);
        return nullptr;
    }
    return std::unique_ptr<AudioRecorder>(new AudioRecorder(path, settings));
}

AudioRecorder::AudioRecorder(const QString &path, const AudioRecorderSettings &settings)
    : path_(path), settings_(settings)
{
}

AudioRecorder::~AudioRecorder()
{
    // A recording still running is dropped: no file is written and the delegate hears nothing.
    if (limitToken_)
        Clock::shared().cancel(limitToken_);
    if (input_)
        input_->stop();
}

bool AudioRecorder::prepareToRecord()
{
    if (prepared_)
        return true;
    if (!QFileInfo(QFileInfo(path_).absolutePath()).isWritable()) {
        error_ = QStringLiteral("cannot write to the folder of %1").arg(path_);
        return false;
    }
    input_ = AudioInput::makeDefault();
    if (!input_->start(settings_.sampleRate, settings_.channels, &error_)) {
        // Dropping the input lets a later call try again with a new one.
        input_.reset();
        return false;
    }
    prepared_ = true;
    return true;
}

bool AudioRecorder::record()
{
    if (recording_)
        return true;
    if (!prepareToRecord())
        return false;
    recording_ = true;
    startTime_ = Clock::shared().now();
    return true;
}

bool AudioRecorder::recordForDuration(double seconds)
{
    if (!record())
        return false;
    limitToken_ = Clock::shared().schedule(seconds, [this] {
        // Zeroed first so that stop() does not cancel the event now running.
        limitToken_ = 0;
        stop();
    }, this);
    return true;
}

double AudioRecorder::currentTime() const
{
    return recording_ ? Clock::shared().now() - startTime_ : 0.0;
}

void AudioRecorder::stop()
{
    if (!recording_)
        return;
    if (limitToken_) {
        Clock::shared().cancel(limitToken_);
        limitToken_ = 0;
    }
    // Must come before recording_ is cleared, since currentTime() is 0 afterwards; 1.5 s at 22050
    // Hz gives 33075 frames.
    const qint64 frames = qint64(std::llround(currentTime() * settings_.sampleRate));
    recording_ = false;
    PcmBuffer pcm;
    pcm.sampleRate = settings_.sampleRate;
    pcm.channels = settings_.channels;
    pcm.samples = input_->take(frames);
    input_->stop();
    input_.reset();
    // Makes the next record() open a new input.
    prepared_ = false;
    const bool written = PcmFile::write(path_, pcm, &error_);
    // The delegate may delete this recorder: nothing of it is touched after the call.
    if (AudioRecorderDelegate *delegate = delegate_)
        delegate->audioRecorderDidFinishRecording(this, written);
}

} // namespace kit
