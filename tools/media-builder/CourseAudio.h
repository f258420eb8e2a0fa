#pragma once

#include "kit/media/Mp3Encoder.h"

// How the build encodes the course's audio: a constant bit rate at LAME's high algorithm quality,
// the channels as they were made. The same samples give the same bytes on every build.
inline kit::Mp3Settings courseMp3Settings(int kbps)
{
    kit::Mp3Settings settings;
    settings.channels = 2; // keeps stereo as stereo; mono stays mono
    settings.quality = 2;
    settings.variableBitRate = false;
    settings.bitRateKbps = kbps;
    return settings;
}
