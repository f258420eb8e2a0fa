/*
 * Averages the channels of each block into mono, then steps through it at the ratio of the two
 * rates, interpolating between neighbouring frames. What is left of the step and the last frame
 * are kept for the next call, so blocks of one recording must arrive in order.
 */
#include "kit/speech/SpeechAudioConverter.h"

#include <algorithm>

namespace kit {

std::vector<int16_t> SpeechAudioConverter::convert(const QByteArray &bytes)
{
    const int frameBytes = from_.bytesPerFrame();
    const qsizetype frames = frameBytes > 0 ? bytes.size() / frameBytes : 0;
    if (frames == 0 || from_.sampleRate() <= 0)
        return {};
    // Mono at the input's rate: the channels of each frame averaged, as -1..1.
    std::vector<float> mono(size_t(frames), 0.f);
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < from_.channelCount(); ++channel)
            sum += from_.normalizedSampleValue(bytes.constData() + frame * frameBytes + channel * from_.bytesPerSample());
        mono[size_t(frame)] = sum / float(from_.channelCount());
    }
    // To 16 kHz by linear interpolation (one input frame late, the same for every block).
    const double step = double(from_.sampleRate()) / kSampleRate;
    std::vector<int16_t> samples;
    samples.reserve(size_t(double(frames) / step) + 2);
    // At 48000 Hz the step is 3. A block of 4 frames gives samples at positions 0 and 3; the loop
    // ends at 6, and 6 - 4 = 2 is where the next block begins.
    for (; position_ < double(frames); position_ += step) {
        const auto index = qsizetype(position_);
        const double fraction = position_ - double(index);
        const float before = index == 0 ? previousSample_ : mono[size_t(index - 1)];
        const float value = float(before + (mono[size_t(index)] - before) * fraction);
        // Clamping first keeps the product within -32767..32767, which fits 16 bits.
        samples.push_back(int16_t(std::clamp(value, -1.f, 1.f) * 32767.f));
    }
    position_ -= double(frames);
    previousSample_ = mono.back();
    return samples;
}

} // namespace kit
