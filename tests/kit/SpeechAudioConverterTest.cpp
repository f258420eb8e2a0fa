/*
 * Feeds a synthetic tone through the converter block by block and judges the joined output by its
 * numbers rather than against stored audio. Each case builds one second of sound in its own rate,
 * channel count and sample type, and one converter takes all its blocks, since it has to carry on
 * from one block to the next. The length shows the rate, the RMS and the peak show the loudness,
 * and the largest step between neighbouring samples shows whether the blocks join smoothly.
 */
#include "kit/speech/SpeechAudioConverter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

// One second of a 440 Hz tone at half scale, the same on every channel, in the given format.
QByteArray tone(const QAudioFormat &format)
{
    QByteArray bytes;
    for (int frame = 0; frame < format.sampleRate(); ++frame) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * 440 * frame / format.sampleRate());
        // Channels are the inner loop because the samples are interleaved: one frame holds a
        // sample for each channel in turn.
        for (int channel = 0; channel < format.channelCount(); ++channel) {
            if (format.sampleFormat() == QAudioFormat::Float) {
                const float sample = float(value);
                bytes.append(reinterpret_cast<const char *>(&sample), sizeof sample);
            } else if (format.sampleFormat() == QAudioFormat::Int32) {
                const qint32 sample = qint32(value * 2147483647.0);
                bytes.append(reinterpret_cast<const char *>(&sample), sizeof sample);
            } else {
                const qint16 sample = qint16(value * 32767);
                bytes.append(reinterpret_cast<const char *>(&sample), sizeof sample);
            }
        }
    }
    return bytes;
}

} // namespace

// `blocks` is the number of pieces aimed at; rounding to whole frames can add a short one at the
// end.
struct ConvertCase { const char *name; int rate; int channels; QAudioFormat::SampleFormat sampleFormat; int blocks; };
class SpeechAudioConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(SpeechAudioConversion, GivesOneSecondOf16kMonoAtTheSameLoudness)
{
    QAudioFormat format;
    format.setSampleRate(GetParam().rate);
    format.setChannelCount(GetParam().channels);
    format.setSampleFormat(GetParam().sampleFormat);
    const QByteArray input = tone(format);
    kit::SpeechAudioConverter converter(format);
    std::vector<int16_t> output;
    // Fed in uneven blocks, as a device delivers them; the seams must not show.
    const qsizetype block = (input.size() / GetParam().blocks) / format.bytesPerFrame() * format.bytesPerFrame();
    // A block is a whole number of frames, so no frame is split between calls. For 48 kHz stereo
    // float, 384000 / 7 = 54857 bytes is cut to 54856, and the one frame left over arrives as an
    // eighth block, since mid() stops at the end of the input.
    for (qsizetype at = 0; at < input.size(); at += block) {
        const auto part = converter.convert(input.mid(at, block));
        output.insert(output.end(), part.begin(), part.end());
    }
    EXPECT_NEAR(double(output.size()), 16000.0, 2.0);
    double energy = 0;
    int16_t peak = 0;
    for (int16_t sample : output) {
        energy += double(sample) * sample;
        peak = std::max<int16_t>(peak, int16_t(std::abs(sample)));
    }
    // The RMS of a sine is its peak over the square root of 2, here 16383.5 / 1.414 = 11585. Both
    // channels carry the same tone, so averaging them keeps this level while adding them would
    // double it.
    EXPECT_NEAR(std::sqrt(energy / double(output.size())), 0.5 * 32767 / std::sqrt(2.0), 300);
    EXPECT_LE(peak, 16500);
    // A 440 Hz wave at half scale moves at most about 2830 per 16 kHz sample: a seam would jump.
    int maxStep = 0;
    // The samples are widened to int first, as the difference of two 16 bit samples may not fit in
    // 16 bits.
    for (size_t i = 1; i < output.size(); ++i)
        maxStep = std::max(maxStep, std::abs(int(output[i]) - int(output[i - 1])));
    EXPECT_LE(maxStep, 3000);
}

// The cases cover each branch of tone() and several rate ratios: equal, 3 to 1 down, 441 to 160
// down, and 1 to 2 up.
INSTANTIATE_TEST_SUITE_P(Formats, SpeechAudioConversion, ::testing::Values(
    ConvertCase{"already_16k_mono", 16000, 1, QAudioFormat::Int16, 1},
    ConvertCase{"stereo_48k_float_in_blocks", 48000, 2, QAudioFormat::Float, 7},
    ConvertCase{"stereo_44k1_int16_in_blocks", 44100, 2, QAudioFormat::Int16, 13},
    ConvertCase{"mono_8k_int32_upsampled", 8000, 1, QAudioFormat::Int32, 3}),
    [](const auto &row) { return std::string(row.param.name); });
