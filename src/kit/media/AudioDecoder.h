#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kit {

// Interleaved 16-bit PCM: what decoders produce and recorders, encoders and recognisers consume.
struct PcmBuffer
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // frames * channels values

    qint64 frameCount() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    double duration() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// Reads audio files of any format FFmpeg knows (MP3, WAV, M4A/AAC, CAF, ...).
class AudioDecoder
{
public:
    // The whole first audio stream as PCM, converted to the given rate and channel count
    // (0 keeps the file's own). On failure returns nothing and says why in `error`.
    static std::optional<PcmBuffer> decodeFile(const QString &path, int sampleRate = 0, int channels = 0,
                                               QString *error = nullptr);

    // The duration in seconds as the container states it, read without decoding the samples;
    // nothing when the file cannot be opened or states no duration.
    static std::optional<double> duration(const QString &path);

    // The same sound at another rate and channel count (a microphone's format to a recorder's).
    static PcmBuffer convert(const PcmBuffer &input, int sampleRate, int channels);
};

} // namespace kit
