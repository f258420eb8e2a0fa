#pragma once

#include "kit/foundation/Clock.h"

#include <QObject>
#include <QString>
#include <memory>

namespace kit {

class AudioInput;
class AudioRecorder;

// The format a recorder writes: linear PCM, 16-bit.
struct AudioRecorderSettings
{
    int sampleRate = 22050;
    int channels = 2;
    // Kept with the settings for callers that state it; linear PCM has no quality to choose.
    int encoderQuality = 0;
};

// Hears that a recording ended (stopped, or at its time limit). Optional.
class AudioRecorderDelegate
{
public:
    virtual ~AudioRecorderDelegate() = default;
    // The recorder may be deleted from here.
    virtual void audioRecorderDidFinishRecording(AudioRecorder *recorder, bool successfully)
    {
        Q_UNUSED(recorder);
        Q_UNUSED(successfully);
    }
};

// Records the default input (microphone, a file in tests, or silence) to a linear-PCM file (".caf"
// or WAV). Recording time follows kit::Clock: a 20 s limit ends a recording after 20 s of clock time
// and the file holds exactly that much sound.
class AudioRecorder : public QObject
{
    Q_OBJECT
public:
    // nullptr with the reason in `error` when the settings make no sense.
    static std::unique_ptr<AudioRecorder> create(const QString &path, const AudioRecorderSettings &settings,
                                                 QString *error = nullptr);
    ~AudioRecorder() override;

    QString path() const { return path_; }
    AudioRecorderSettings settings() const { return settings_; }

    // Opens the input and checks that the file can be written; false when either fails.
    bool prepareToRecord();
    bool record();
    // Records and stops by itself after `seconds` of clock time.
    bool recordForDuration(double seconds);
    // Ends the recording, writes the file and reports the end to the delegate.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds recorded so far.
    double currentTime() const;
    QString error() const { return error_; }

    // Not owned.
    AudioRecorderDelegate *delegate() const { return delegate_; }
    void setDelegate(AudioRecorderDelegate *delegate) { delegate_ = delegate; }

private:
    AudioRecorder(const QString &path, const AudioRecorderSettings &settings);

    QString path_;
    AudioRecorderSettings settings_;
    std::unique_ptr<AudioInput> input_;
    bool prepared_ = false;
    bool recording_ = false;
    double startTime_ = 0;
    Clock::Token limitToken_ = 0;
    QString error_;
    AudioRecorderDelegate *delegate_ = nullptr;
};

} // namespace kit
