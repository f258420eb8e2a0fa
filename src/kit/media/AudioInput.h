#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

// Where a recorder's samples come from: the microphone, a file standing in for it (tests, CI), or
// silence when the machine has no input device. Recorders take the default input, which tests
// replace with setFactory().
class AudioInput
{
public:
    using Factory = std::function<std::unique_ptr<AudioInput>()>;

    virtual ~AudioInput() = default;
    // Starts capturing interleaved 16-bit samples in this format.
    virtual bool start(int sampleRate, int channels, QString *error) = 0;
    // The samples of `frames` frames of recording time (the recorder counts time on the clock), as
    // interleaved values of the started format: exactly frames * channels of them.
    virtual std::vector<int16_t> take(qint64 frames) = 0;
    virtual void stop() {}

    // The input a recorder uses: the factory's when one is set, else the microphone when there is
    // one, else silence.
    static std::unique_ptr<AudioInput> makeDefault();
    // An empty factory restores the default.
    static void setFactory(Factory factory);

    static std::unique_ptr<AudioInput> microphone();
    // Plays the file into the recorder from its start, then silence.
    static std::unique_ptr<AudioInput> fromFile(const QString &path);
    static std::unique_ptr<AudioInput> silence();
};

} // namespace kit
