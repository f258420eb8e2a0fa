#pragma once

#include "kit/media/AudioDecoder.h"

#include <QString>

// Encodes 16-bit PCM to an MP3 file with LAME at a constant bit rate. Deterministic: the same
// samples give the same bytes.
class Mp3Encoder
{
public:
    static bool writeFile(const kit::PcmBuffer &pcm, const QString &path, int kbps, QString *error);
};
