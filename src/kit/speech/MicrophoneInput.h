#pragma once

#include "kit/foundation/Clock.h"

#include <QAudioFormat>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

namespace kit {

class SpeechAudioConverter;

// Live audio for speech: 16 kHz mono 16-bit samples from the default microphone, delivered on the
// main thread as they are recorded. Tests (and machines without a microphone that must still
// listen) put a sound file in the microphone's place: it is played in on the kit clock, one
// 0.1 s chunk per 0.1 s, and then reports its end.
class MicrophoneInput : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kChunkFrames = 1600;

    using AudioHandler = std::function<void(const std::vector<int16_t> &samples)>;

    explicit MicrophoneInput(QObject *parent = nullptr);
    ~MicrophoneInput() override;

    // A file that stands in for the microphone of every input made afterwards (null: the real one).
    static void setTestInputFile(const QString &path);
    static QString testInputFile();
    // A device that stands in for the microphone's audio source in tests of the live path: its
    // readyRead hands over 16 kHz mono 16-bit samples, as a recording device does. Every input
    // started afterwards takes one from the factory and owns it (empty factory: the real source).
    using LiveDeviceFactory = std::function<QIODevice *()>;
    static void setTestLiveDevice(LiveDeviceFactory factory);

    // There is something to record from.
    static bool hasInput();

    // Starts recording; false with a reason when there is no input or it cannot start.
    // `ended` runs when the input has no more to give (the stand-in file ran out).
    bool start(AudioHandler audio, std::function<void()> ended, QString *error = nullptr);
    void stop();
    bool isRunning() const { return running_; }

private:
    void readMicrophone();
    void feedNextChunk();

    bool running_ = false;
    AudioHandler audio_;
    std::function<void()> ended_;
    // The QAudioSource (or the test's stand-in device) that owns device_.
    QObject *source_ = nullptr;
    QPointer<QIODevice> device_;
    QAudioFormat format_;
    std::unique_ptr<SpeechAudioConverter> converter_;
    std::vector<int16_t> fileSamples_;
    size_t filePosition_ = 0;
    Clock::Token fileTimer_ = 0;
};

} // namespace kit
