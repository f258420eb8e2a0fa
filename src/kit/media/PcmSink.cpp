/*
 * Copies the samples from a given frame onward into memory the object owns, and lets a QAudioSink
 * pull them through a QBuffer. preferredFormat tells beforehand what to decode to; start does no
 * conversion and gives null for a format the device does not support.
 */
#include "kit/media/PcmSink.h"

#include "kit/media/AudioDevices.h"

#include <QAudioSink>

namespace kit {

std::optional<QAudioFormat> PcmSink::preferredFormat(int sampleRate, int channels)
{
    const QAudioDevice device = AudioDevices::output();
    if (device.isNull())
        return std::nullopt;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(format))
        return format;
    // The device's own rate and channel count replace the requested ones, but the samples stay
    // 16-bit integers, as PcmBuffer holds them.
    format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

std::unique_ptr<PcmSink> PcmSink::start(const PcmBuffer &pcm, qint64 fromFrame, float volume)
{
    const QAudioDevice device = AudioDevices::output();
    if (device.isNull() || pcm.channels <= 0)
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return nullptr;
    std::unique_ptr<PcmSink> sink(new PcmSink);
    // A start past the end leaves nothing to play. Frames become samples through the channel
    // count: frame 100 in stereo is sample 200.
    const qint64 first = std::clamp<qint64>(fromFrame, 0, pcm.frameCount());
    sink->bytes_ = QByteArray(reinterpret_cast<const char *>(pcm.samples.data() + first * pcm.channels),
                              qsizetype((pcm.frameCount() - first) * pcm.channels * qint64(sizeof(int16_t))));
    sink->buffer_.setBuffer(&sink->bytes_);
    sink->buffer_.open(QIODevice::ReadOnly);
    sink->sink_ = std::make_unique<QAudioSink>(device, format);
    sink->sink_->setVolume(volume);
    sink->sink_->start(&sink->buffer_);
    return sink;
}

PcmSink::~PcmSink()
{
    // Members are destroyed in reverse order, so sink_ goes before the buffer and bytes it reads.
    if (sink_)
        sink_->stop();
}

void PcmSink::setVolume(float volume)
{
    sink_->setVolume(volume);
}

} // namespace kit
