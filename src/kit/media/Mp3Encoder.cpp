/*
 * Turns 16-bit PCM into MP3 bytes in memory with LAME and stores them in one write. encodeFile
 * decodes a file, brings it down to at most two channels and hands the samples to encode;
 * encodeFileAsync runs that on the thread pool. Error text goes back through the optional pointer,
 * and in the asynchronous case through both the future and the completion.
 */
#include "kit/media/Mp3Encoder.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/PendingWork.h"
#include "kit/foundation/StoredFile.h"

#include <QtConcurrent>
#include <lame/lame.h>
#include <memory>

namespace kit {

namespace {
struct LameCloser { void operator()(lame_global_flags *g) const { lame_close(g); } };
}

bool Mp3Encoder::encode(const PcmBuffer &pcm, const QString &mp3Path, const Mp3Settings &settings, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0)
        return fail(QStringLiteral("MP3 takes one or two channels, not %1").arg(pcm.channels));
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame)
        return fail(QStringLiteral("LAME did not start"));
    lame_set_in_samplerate(lame.get(), pcm.sampleRate);
    lame_set_out_samplerate(lame.get(), pcm.sampleRate);
    lame_set_num_channels(lame.get(), pcm.channels);
    // Mono wins when either side is mono: settings.channels of 1 makes LAME mix a stereo input
    // down, while a mono input stays mono even if the settings ask for 2.
    lame_set_mode(lame.get(), settings.channels == 1 ? MONO : (pcm.channels == 1 ? MONO : JOINT_STEREO));
    lame_set_quality(lame.get(), std::clamp(settings.quality, 0, 9));
    if (settings.variableBitRate) {
        lame_set_VBR(lame.get(), vbr_default);
        lame_set_VBR_quality(lame.get(), float(std::clamp(settings.vbrQuality, 0, 9)));
    } else {
        lame_set_VBR(lame.get(), vbr_off);
        lame_set_brate(lame.get(), settings.bitRateKbps);
    }
    lame_set_bWriteVbrTag(lame.get(), 1); // the gapless header: delay and padding for decoders
    if (lame_init_params(lame.get()) < 0)
        return fail(QStringLiteral("LAME refused %1 Hz").arg(pcm.sampleRate));

    QByteArray out;
    constexpr int chunkFrames = 8192;
    // LAME's stated worst case for one call is 1.25 bytes per sample plus 7200: 17440 bytes for
    // 8192 frames. The flush below needs no more than 7200.
    std::vector<unsigned char> buffer(size_t(1.25 * chunkFrames + 7200));
    std::vector<int16_t> mono;
    const qint64 frames = pcm.frameCount();
    for (qint64 at = 0; at < frames; at += chunkFrames) {
        const int n = int(std::min<qint64>(chunkFrames, frames - at));
        int made;
        if (pcm.channels == 2) {
            // Samples are interleaved, so frame 8192 starts at sample 16384. The cast only
            // satisfies LAME's non-const parameter.
            made = lame_encode_buffer_interleaved(lame.get(), const_cast<short *>(pcm.samples.data() + at * 2), n,
                                                  buffer.data(), int(buffer.size()));
        } else {
            made = lame_encode_buffer(lame.get(), pcm.samples.data() + at, nullptr, n, buffer.data(), int(buffer.size()));
        }
        if (made < 0)
            return fail(QStringLiteral("LAME failed to encode (%1)").arg(made));
        out.append(reinterpret_cast<const char *>(buffer.data()), made);
    }
    // LAME holds back samples between calls; without the flush the end of the recording would be
    // missing.
    const int tail = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (tail < 0)
        return fail(QStringLiteral("LAME failed to finish (%1)").arg(tail));
    out.append(reinterpret_cast<const char *>(buffer.data()), tail);

    // The header frame at the start holds the final counts, so it is written once all is encoded.
    std::vector<unsigned char> tag(2880);
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    // LAME returns 0 when there is no tag, and the size it needs when the buffer is too small, so
    // only a size that fits is copied. It overwrites the placeholder frame LAME put out first,
    // which keeps the length of out unchanged.
    if (tagSize > 0 && tagSize <= tag.size() && qsizetype(tagSize) <= out.size())
        std::memcpy(out.data(), tag.data(), tagSize);

    // Whole or not at all: a file found under the name (by a build that keeps earlier outputs,
    // say) is never half of one, and a full disk is a failure, not a shorter recording.
    QString reason;
    if (!StoredFile::write(mp3Path, out, &reason))
        return fail(QStringLiteral("cannot write %1: %2").arg(mp3Path, reason));
    return true;
}

bool Mp3Encoder::encodeFile(const QString &inputPath, const QString &mp3Path, const Mp3Settings &settings,
                            QString *error)
{
    auto pcm = AudioDecoder::decodeFile(inputPath, 0, 0, error);
    if (!pcm)
        return false;
    // encode refuses more than two channels, so wider recordings become stereo first, at the same
    // rate.
    if (pcm->channels > 2)
        *pcm = AudioDecoder::convert(*pcm, pcm->sampleRate, 2);
    return encode(*pcm, mp3Path, settings, error);
}

QFuture<QString> Mp3Encoder::encodeFileAsync(const QString &inputPath, const QString &mp3Path,
                                             const Mp3Settings &settings,
                                             std::function<void(bool ok, const QString &error)> completion)
{
    // Counted before the task is queued and ended only after the completion has been posted, so no
    // gap is left between the two.
    PendingWork::begin();
    return QtConcurrent::run([inputPath, mp3Path, settings, completion = std::move(completion)] {
        QString error;
        const bool ok = encodeFile(inputPath, mp3Path, settings, &error);
        // A null string from the future means success, so a failure without a text must still be
        // non-null.
        if (!ok && error.isNull())
            error = QStringLiteral("");
        if (completion)
            DispatchQueue::main().async([completion, ok, error] { completion(ok, ok ? QString() : error); });
        PendingWork::end();
        return ok ? QString() : error;
    });
}

} // namespace kit
