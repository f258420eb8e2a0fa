/*
 * Delivers 16 kHz mono samples to a handler from one of three sources, tried in this order: a test
 * file, a test device, the default microphone. A file is decoded whole in start() and fed in
 * chunks by a timer that is set again after each one; a device instead signals readyRead, and
 * readMicrophone() converts what has arrived. running_ gates both paths, so stop() ends delivery
 * even when called from inside the audio handler. The two test hooks are process-wide and are read
 * when start() runs.
 */
#include "kit/speech/MicrophoneInput.h"

#include "kit/media/AudioDecoder.h"
#include "kit/speech/SpeechAudioConverter.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

namespace kit {

namespace {
QString g_testInputFile;
MicrophoneInput::LiveDeviceFactory g_testLiveDevice;
// 1600 frames at 16000 per second make 0.1 s, so a file plays in at its natural speed.
constexpr double kChunkSeconds = double(MicrophoneInput::kChunkFrames) / MicrophoneInput::kSampleRate;

QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(MicrophoneInput::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}
} // namespace

MicrophoneInput::MicrophoneInput(QObject *parent) : QObject(parent) {}

MicrophoneInput::~MicrophoneInput() { stop(); }

void MicrophoneInput::setTestInputFile(const QString &path) { g_testInputFile = path; }

QString MicrophoneInput::testInputFile() { return g_testInputFile; }

void MicrophoneInput::setTestLiveDevice(LiveDeviceFactory factory) { g_testLiveDevice = std::move(factory); }

bool MicrophoneInput::hasInput()
{
    // The path is tested for null, not for empty, here and in start(): an empty but non-null path
    // still selects the file.
    if (!g_testInputFile.isNull() || g_testLiveDevice)
        return true;
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool MicrophoneInput::start(AudioHandler audio, std::function<void()> ended, QString *error)
{
    // A second start() replaces the first: without this the old timer or device would go on
    // feeding the new handler.
    stop();
    audio_ = std::move(audio);
    ended_ = std::move(ended);
    if (!g_testInputFile.isNull()) {
        QString reason;
        auto pcm = AudioDecoder::decodeFile(g_testInputFile, kSampleRate, 1, &reason);
        if (!pcm) {
            if (error)
                *error = reason;
            return false;
        }
        fileSamples_ = std::move(pcm->samples);
        filePosition_ = 0;
        running_ = true;
        fileTimer_ = Clock::shared().schedule(kChunkSeconds, [this] { feedNextChunk(); }, this);
        return true;
    }
    if (g_testLiveDevice) {
        format_ = speechFormat();
        converter_ = std::make_unique<SpeechAudioConverter>(format_);
        QIODevice *standIn = g_testLiveDevice();
        standIn->setParent(this);
        source_ = standIn;
        device_ = standIn;
        connect(device_, &QIODevice::readyRead, this, &MicrophoneInput::readMicrophone);
        running_ = true;
        return true;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        if (error)
            *error = QStringLiteral("No audio input device");
        return false;
    }
    // Record in the device's own format when it cannot give 16 kHz mono; readMicrophone converts.
    format_ = device.isFormatSupported(speechFormat()) ? speechFormat() : device.preferredFormat();
    // An unknown sample format has zero bytes per sample. The converter would turn such input into
    // nothing, so starting fails with a reason instead of running in silence.
    if (format_.sampleRate() <= 0 || format_.channelCount() <= 0 || format_.bytesPerSample() <= 0) {
        if (error)
            *error = QStringLiteral("The audio input has no usable format");
        return false;
    }
    // A new converter for each start, so the position and last sample of an earlier recording
    // don't leak into this one.
    converter_ = std::make_unique<SpeechAudioConverter>(format_);
    auto *source = new QAudioSource(device, format_, this);
    device_ = source->start();
    if (!device_) {
        // source_ is not set yet, so stop() would not find this source; it has to be deleted here.
        delete source;
        if (error)
            *error = QStringLiteral("The audio input did not start");
        return false;
    }
    source_ = source;
    connect(device_, &QIODevice::readyRead, this, &MicrophoneInput::readMicrophone);
    running_ = true;
    return true;
}

void MicrophoneInput::stop()
{
    running_ = false;
    if (fileTimer_) {
        Clock::shared().cancel(fileTimer_);
        fileTimer_ = 0;
    }
    if (source_) {
        // A samples handler may stop the input from inside the device's readyRead, and stopping
        // a source deletes the device it reads from. So the device is cut off at once and the
        // source, which stops itself when it goes, is deleted after that signal has returned.
        if (device_)
            disconnect(device_, nullptr, this, nullptr);
        source_->deleteLater();
        source_ = nullptr;
        device_ = nullptr;
    }
}

void MicrophoneInput::readMicrophone()
{
    if (!running_ || !device_)
        return;
    const std::vector<int16_t> samples = converter_->convert(device_->readAll());
    if (!samples.empty() && audio_)
        audio_(samples);
}

void MicrophoneInput::feedNextChunk()
{
    // This timer has fired, so its token is dropped before the handler runs; a stop() from there
    // then has nothing to cancel.
    fileTimer_ = 0;
    if (!running_)
        return;
    // The last chunk may be short: 4000 samples go out as 1600, 1600 and 800, and the end is
    // reported right after the third. A file with no samples gives no audio, only the end after
    // the first 0.1 s.
    const size_t count = std::min<size_t>(kChunkFrames, fileSamples_.size() - filePosition_);
    std::vector<int16_t> chunk(fileSamples_.begin() + qsizetype(filePosition_), fileSamples_.begin() + qsizetype(filePosition_ + count));
    filePosition_ += count;
    if (!chunk.empty() && audio_)
        audio_(chunk);
    if (!running_)
        return; // the handler stopped us
    if (filePosition_ >= fileSamples_.size()) {
        // Cleared before the call, so isRunning() is already false inside the handler.
        running_ = false;
        if (ended_)
            ended_();
        return;
    }
    fileTimer_ = Clock::shared().schedule(kChunkSeconds, [this] { feedNextChunk(); }, this);
}

} // namespace kit
