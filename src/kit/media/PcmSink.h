#pragma once

#include "kit/media/AudioDecoder.h"

#include <QAudioFormat>
#include <QBuffer>
#include <memory>
#include <optional>

class QAudioSink;

namespace kit {

// Sends a stretch of PCM to the default output device. Timing is not its business (the clock
// decides when a sound ends); it only makes the samples heard.
class PcmSink
{
public:
    // Null when there is no output device or it refuses the buffer's format.
    static std::unique_ptr<PcmSink> start(const PcmBuffer &pcm, qint64 fromFrame, float volume);
    ~PcmSink();
    void setVolume(float volume);
    // The format the device wants, so decoders can produce it; nothing when there is no device.
    static std::optional<QAudioFormat> preferredFormat(int sampleRate, int channels);

private:
    PcmSink() = default;
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

} // namespace kit
