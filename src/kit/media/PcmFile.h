#pragma once

#include "kit/media/AudioDecoder.h"

namespace kit {

// Writes uncompressed recordings: a Core Audio file (".caf") or, for any other name, a RIFF WAVE
// file, both 16-bit little-endian linear PCM that every decoder of the app reads.
class PcmFile
{
public:
    static bool write(const QString &path, const PcmBuffer &pcm, QString *error = nullptr);
};

} // namespace kit
