#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace kit {

// Turns a microphone's own format (any rate, channels and sample type) into the 16 kHz mono
// 16-bit samples the recognisers want, block by block, carrying its position across blocks.
class SpeechAudioConverter
{
public:
    static constexpr int kSampleRate = 16000;

    explicit SpeechAudioConverter(const QAudioFormat &from) : from_(from) {}

    std::vector<int16_t> convert(const QByteArray &bytes);

private:
    QAudioFormat from_;
    double position_ = 0;     // of the next output sample, in input frames from the block's start
    float previousSample_ = 0; // the last input frame of the previous block
};

} // namespace kit
