#pragma once

#include "kit/media/AudioDecoder.h"

namespace kit {

// Changes the speed of speech without changing its pitch (0.7 for slow lesson audio), with SoundTouch.
class TimeStretch
{
public:
    // The buffer played at `rate` times its speed: about duration / rate long, same pitch.
    static PcmBuffer apply(const PcmBuffer &input, double rate);
};

} // namespace kit
