/*
 * Turns 16-bit samples into a constant bit rate MP3 and writes it to disk. The whole stream is
 * built in memory: LAME is set up, the samples are encoded, the encoder is flushed, and the
 * finished tag is copied over the start. The file is saved last, so a failed encode leaves an
 * existing file as it was.
 */
#include "Mp3Encoder.h"

#include <QSaveFile>

#include <lame/lame.h>

#include <memory>
#include <vector>

bool Mp3Encoder::writeFile(const kit::PcmBuffer &pcm, const QString &path, int kbps, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0)
        return fail(QStringLiteral("unsupported PCM layout"));

    // The deleter closes LAME on every return path below.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags *)> lame(lame_init(), lame_close);
    if (!lame)
        return fail(QStringLiteral("LAME could not start"));
    lame_set_num_channels(lame.get(), pcm.channels);
    lame_set_in_samplerate(lame.get(), pcm.sampleRate);
    lame_set_out_samplerate(lame.get(), pcm.sampleRate);
    lame_set_mode(lame.get(), pcm.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame.get(), kbps);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 1); // the LAME tag lets decoders drop the encoder's padding
    if (lame_init_params(lame.get()) < 0)
        return fail(QStringLiteral("LAME rejected the parameters"));

    const int frames = int(pcm.frameCount());
    // LAME's worst case is 1.25 bytes per sample plus 7200; the other 16384 leave room for the
    // flush. 44100 frames give 78709 bytes.
    std::vector<unsigned char> mp3(size_t(1.25 * frames + 7200) + 16384);
    int written = 0;
    if (frames > 0) {
        // LAME's input pointers are not const, though it never writes through them.
        short *samples = const_cast<short *>(pcm.samples.data());
        written = pcm.channels == 1
                      ? lame_encode_buffer(lame.get(), samples, samples, frames, mp3.data(), int(mp3.size()))
                      : lame_encode_buffer_interleaved(lame.get(), samples, frames, mp3.data(), int(mp3.size()));
        if (written < 0)
            return fail(QStringLiteral("LAME failed to encode (%1)").arg(written));
    }
    // The flush appends what LAME still holds, so it must start after the bytes already written.
    const int flushed = lame_encode_flush(lame.get(), mp3.data() + written, int(mp3.size()) - written);
    if (flushed < 0)
        return fail(QStringLiteral("LAME failed to flush (%1)").arg(flushed));
    written += flushed;

    // The LAME tag frame at the start now knows the stream's length and padding.
    std::vector<unsigned char> tag(8192);
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= size_t(written))
        std::copy(tag.begin(), tag.begin() + qsizetype(tagSize), mp3.begin());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // The result is not tested here because QSaveFile remembers a write error and commit then
    // fails.
    file.write(reinterpret_cast<const char *>(mp3.data()), written);
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}
