#pragma once

#include "kit/media/AudioDecoder.h"

#include <QFuture>
#include <QString>
#include <functional>

namespace kit {

// How an MP3 is made.
struct Mp3Settings
{
    // 1 mixes the input down to mono; 2 keeps stereo.
    int channels = 1;
    // LAME's algorithm quality, 0 (best, slowest) to 9 (fastest).
    int quality = 9;
    // Variable bit rate (LAME's default VBR mode) or a constant bit rate.
    bool variableBitRate = true;
    int vbrQuality = 4; // 0 (best) to 9, with variableBitRate
    int bitRateKbps = 64; // without variableBitRate
};

// Encodes PCM to MP3 with LAME. The file carries LAME's gapless header, so a decoder gives back
// exactly the samples that went in. Deterministic: the same samples and settings give the same
// bytes, and a file appears whole or not at all. Any thread.
class Mp3Encoder
{
public:
    static bool encode(const PcmBuffer &pcm, const QString &mp3Path, const Mp3Settings &settings = {},
                       QString *error = nullptr);
    // Any file the decoder reads (a WAV or CAF recording) to MP3, at the file's own rate.
    static bool encodeFile(const QString &inputPath, const QString &mp3Path, const Mp3Settings &settings = {},
                           QString *error = nullptr);
    // encodeFile on a worker thread; the completion runs on the main queue with a null error on
    // success. The future gives the same error text (null on success).
    static QFuture<QString> encodeFileAsync(const QString &inputPath, const QString &mp3Path,
                                            const Mp3Settings &settings,
                                            std::function<void(bool ok, const QString &error)> completion);
};

} // namespace kit
