/*
 * Builds a whole CAF or WAV file in memory, header first and samples after, and writes it with a
 * single call. The file name's extension picks the header. CAF header fields are big-endian and
 * WAV ones little-endian, but the samples are little-endian in both.
 */
#include "kit/media/PcmFile.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace kit {

namespace {

template<typename T> void putBig(QByteArray &out, T value)
{
    T big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), sizeof big);
}
template<typename T> void putLittle(QByteArray &out, T value)
{
    T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

QByteArray cafHeader(const PcmBuffer &pcm, quint64 dataBytes)
{
    QByteArray h;
    h.append("caff");
    putBig<quint16>(h, 1); // version
    putBig<quint16>(h, 0);
    h.append("desc");
    // Size of the description that follows: an 8-byte rate and six 4-byte fields.
    putBig<qint64>(h, 32);
    // CAF stores the rate as a big-endian 64-bit float, so the double's bits are copied into an
    // integer that can be byte-swapped.
    quint64 rateBits;
    const double rate = pcm.sampleRate;
    std::memcpy(&rateBits, &rate, sizeof rateBits);
    putBig<quint64>(h, rateBits);
    h.append("lpcm");
    putBig<quint32>(h, 2); // little-endian integer samples
    putBig<quint32>(h, quint32(2 * pcm.channels));
    putBig<quint32>(h, 1);
    putBig<quint32>(h, quint32(pcm.channels));
    putBig<quint32>(h, 16);
    h.append("data");
    // The chunk size includes the 4-byte edit count, so 1000 bytes of samples give 1004.
    putBig<qint64>(h, qint64(dataBytes + 4));
    putBig<quint32>(h, 0); // edit count
    return h;
}

QByteArray wavHeader(const PcmBuffer &pcm, quint32 dataBytes)
{
    QByteArray h;
    h.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
    putLittle<quint32>(h, 36 + dataBytes);
    h.append("WAVEfmt ");
    putLittle<quint32>(h, 16);
    putLittle<quint16>(h, 1);
    putLittle<quint16>(h, quint16(pcm.channels));
    putLittle<quint32>(h, quint32(pcm.sampleRate));
    // Bytes per second: 44100 Hz in stereo gives 176400.
    putLittle<quint32>(h, quint32(pcm.sampleRate * pcm.channels * 2));
    putLittle<quint16>(h, quint16(pcm.channels * 2));
    putLittle<quint16>(h, 16);
    h.append("data");
    putLittle<quint32>(h, dataBytes);
    return h;
}

} // namespace

bool PcmFile::write(const QString &path, const PcmBuffer &pcm, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const quint64 dataBytes = quint64(pcm.samples.size()) * 2;
    const bool caf = path.endsWith(QLatin1String(".caf"), Qt::CaseInsensitive);
    QByteArray bytes = caf ? cafHeader(pcm, dataBytes) : wavHeader(pcm, quint32(dataBytes));
    bytes.reserve(bytes.size() + qsizetype(dataBytes));
    for (int16_t s : pcm.samples)
        putLittle<qint16>(bytes, s);
    // QFile buffers, so a full disk may show only at the flush.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace kit
