/*
 * Feeds 16-bit PCM through SoundTouch in chunks, as floats between -1 and 1, and gathers the
 * output as 16-bit samples again. After each chunk it takes out whatever is ready; a flush then
 * brings the rest, and the result is cut to the expected length.
 */
#include "kit/media/TimeStretch.h"

#include <SoundTouch.h>
#include <algorithm>
#include <cmath>

namespace kit {

PcmBuffer TimeStretch::apply(const PcmBuffer &input, double rate)
{
    // A rate of zero or less, or one within a millionth of 1, returns the input as it is.
    if (rate <= 0 || std::abs(rate - 1.0) < 1e-6 || input.channels <= 0 || input.samples.empty())
        return input;
    soundtouch::SoundTouch stretcher;
    stretcher.setSampleRate(uint(input.sampleRate));
    stretcher.setChannels(uint(input.channels));
    stretcher.setTempo(rate);
    // Speech settings: short sequences keep consonants crisp at slow speed.
    stretcher.setSetting(SETTING_SEQUENCE_MS, 40);
    stretcher.setSetting(SETTING_SEEKWINDOW_MS, 15);
    stretcher.setSetting(SETTING_OVERLAP_MS, 8);

    PcmBuffer out;
    out.sampleRate = input.sampleRate;
    out.channels = input.channels;
    // Counted in frames: 48000 at rate 0.8 become 60000.
    const qint64 expected = qint64(std::llround(double(input.frameCount()) / rate));
    out.samples.reserve(size_t(expected + 4096) * size_t(input.channels));

    constexpr int chunkFrames = 4096;
    std::vector<soundtouch::SAMPLETYPE> chunk(size_t(chunkFrames) * size_t(input.channels));
    // Shares chunk with the input loop, which works because putSamples copies what it is given.
    auto receive = [&] {
        for (;;) {
            const uint got = stretcher.receiveSamples(chunk.data(), chunkFrames);
            if (got == 0)
                break;
            // SoundTouch counts frames, hence the factor. A value of 1.0 scales to 32768, one more
            // than int16_t holds, so it is clamped.
            for (size_t i = 0; i < size_t(got) * size_t(input.channels); ++i)
                out.samples.push_back(int16_t(std::clamp(std::lround(chunk[i] * 32768.0f), -32768L, 32767L)));
        }
    };
    const qint64 frames = input.frameCount();
    for (qint64 at = 0; at < frames; at += chunkFrames) {
        const qint64 n = std::min<qint64>(chunkFrames, frames - at);
        for (qint64 i = 0; i < n * input.channels; ++i)
            chunk[size_t(i)] = float(input.samples[size_t(at * input.channels + i)]) / 32768.0f;
        stretcher.putSamples(chunk.data(), uint(n));
        receive();
    }
    stretcher.flush();
    receive();
    // flush() pads with silence; the listener hears duration / rate, no more.
    if (out.frameCount() > expected)
        out.samples.resize(size_t(expected) * size_t(input.channels));
    return out;
}

} // namespace kit
