/*
 * Supplies recorders with samples from interchangeable sources: silence, a decoded file or the
 * microphone. A caller gets one from makeDefault(), calls start() with the format it wants, asks
 * take() for a number of frames and finally calls stop(). Where a source has too little sound,
 * take() fills the rest with zeros, so the length comes from the caller and not from the device. A
 * factory shared by the whole process, guarded by a mutex, can replace the default choice.
 */
#include "kit/media/AudioInput.h"

#include "kit/media/AudioDecoder.h"
#include "kit/media/AudioDevices.h"

#include <QAudioSource>
#include <QIODevice>
#include <mutex>

namespace kit {

namespace {

// Guards the factory, which may be set and used from different threads.
std::mutex factoryMutex;
AudioInput::Factory &factory()
{
    static AudioInput::Factory f;
    return f;
}

// Hands out `frames` frames from a buffer, then silence.
std::vector<int16_t> takeFrom(const PcmBuffer &pcm, qint64 &cursor, qint64 frames, int channels)
{
    std::vector<int16_t> out(size_t(std::max<qint64>(frames, 0)) * size_t(channels), 0);
    // Frames left after the cursor, at most those asked for: with 100 in the buffer, the cursor at
    // 80 and 50 wanted, 20 are copied and 30 stay zero.
    const qint64 available = std::clamp<qint64>(pcm.frameCount() - cursor, 0, frames);
    std::copy_n(pcm.samples.begin() + cursor * channels, available * channels, out.begin());
    cursor += available;
    return out;
}

class SilentInput : public AudioInput
{
public:
    bool start(int, int channels, QString *) override
    {
        channels_ = channels;
        return true;
    }
    std::vector<int16_t> take(qint64 frames) override
    {
        return std::vector<int16_t>(size_t(std::max<qint64>(frames, 0)) * size_t(channels_), 0);
    }

private:
    int channels_ = 1;
};

class FileInput : public AudioInput
{
public:
    explicit FileInput(const QString &path) : path_(path) {}
    bool start(int sampleRate, int channels, QString *error) override
    {
        // Decoding straight to the recorder's format lets take() copy samples without converting
        // them.
        auto pcm = AudioDecoder::decodeFile(path_, sampleRate, channels, error);
        if (!pcm)
            return false;
        pcm_ = std::move(*pcm);
        cursor_ = 0;
        return true;
    }
    std::vector<int16_t> take(qint64 frames) override { return takeFrom(pcm_, cursor_, frames, pcm_.channels); }

private:
    QString path_;
    PcmBuffer pcm_;
    qint64 cursor_ = 0;
};

// Samples pass through three buffers: captured_ in the device's format, converted_ in the
// recorder's, and pending_ for what take() has not yet handed out.
class MicrophoneInput : public AudioInput
{
public:
    bool start(int sampleRate, int channels, QString *error) override
    {
        const QAudioDevice device = AudioDevices::input();
        if (device.isNull()) {
            if (error)
                *error = QStringLiteral("no microphone");
            return false;
        }
        rate_ = sampleRate;
        channels_ = channels;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Int16);
        // The device may refuse the wanted format; it then runs at its own rate and channel count,
        // still 16-bit because drain() reads int16_t values, and take() converts.
        if (!device.isFormatSupported(format)) {
            format = device.preferredFormat();
            format.setSampleFormat(QAudioFormat::Int16);
        }
        captured_.sampleRate = format.sampleRate();
        captured_.channels = format.channelCount();
        source_ = std::make_unique<QAudioSource>(device, format);
        io_ = source_->start();
        if (!io_) {
            if (error)
                *error = QStringLiteral("the microphone did not start");
            return false;
        }
        QObject::connect(io_, &QIODevice::readyRead, io_, [this] { drain(); });
        return true;
    }
    std::vector<int16_t> take(qint64 frames) override
    {
        drain();
        converted_ = AudioDecoder::convert(captured_, rate_, channels_);
        // Clears just the samples: the rate and channel count are needed for the next conversion.
        captured_.samples.clear();
        pending_.samples.insert(pending_.samples.end(), converted_.samples.begin(), converted_.samples.end());
        pending_.sampleRate = rate_;
        pending_.channels = channels_;
        // The clock rules the length; a device a little behind is padded with silence.
        qint64 cursor = 0;
        auto out = takeFrom(pending_, cursor, frames, channels_);
        // Frames beyond the request wait for the next take(): with 500 pending and 480 asked for,
        // 20 stay.
        pending_.samples.erase(pending_.samples.begin(), pending_.samples.begin() + cursor * channels_);
        return out;
    }
    void stop() override
    {
        drain();
        if (source_)
            source_->stop();
        io_ = nullptr;
    }

private:
    void drain()
    {
        if (!io_)
            return;
        const QByteArray bytes = io_->readAll();
        const auto *values = reinterpret_cast<const int16_t *>(bytes.constData());
        captured_.samples.insert(captured_.samples.end(), values, values + bytes.size() / 2);
    }

    int rate_ = 0;
    int channels_ = 0;
    std::unique_ptr<QAudioSource> source_;
    QIODevice *io_ = nullptr;
    PcmBuffer captured_;
    PcmBuffer converted_;
    PcmBuffer pending_;
};

} // namespace

std::unique_ptr<AudioInput> AudioInput::makeDefault()
{
    {
        // The factory runs with the lock held, so it must not call makeDefault() or setFactory()
        // itself.
        std::lock_guard lock(factoryMutex);
        if (factory())
            return factory()();
    }
    if (AudioDevices::hasInput())
        return microphone();
    return silence();
}

void AudioInput::setFactory(Factory f)
{
    std::lock_guard lock(factoryMutex);
    factory() = std::move(f);
}

std::unique_ptr<AudioInput> AudioInput::microphone()
{
    return std::make_unique<MicrophoneInput>();
}

std::unique_ptr<AudioInput> AudioInput::fromFile(const QString &path)
{
    return std::make_unique<FileInput>(path);
}

std::unique_ptr<AudioInput> AudioInput::silence()
{
    return std::make_unique<SilentInput>();
}

} // namespace kit
