/*
 * Plans where copies of the background go, builds a composition of two audio tracks and hands it
 * to an exporter. overlapAudio inserts the whole voice first, since its probed length decides
 * which pieces backgroundPieces returns for the second track. A null path, a file without audio or
 * a failed insertion ends the call early through finish, while the export's own end goes through
 * reportExportEnd.
 */
#include "speech/AudioOverlap.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/media/MediaComposition.h"
#include "kit/media/MediaExport.h"
#include "kit/media/MediaInfo.h"
#include "speech/MediaExportReport.h"

#include <QFile>
#include <memory>

namespace {
constexpr double kSameLength = 0.001; // container lengths differ by rounding
}

QList<AudioOverlap::Piece> AudioOverlap::backgroundPieces(double audioDuration, double backgroundDuration)
{
    QList<Piece> pieces;
    if (audioDuration <= 0 || backgroundDuration <= 0)
        return pieces;
    // One piece is enough here: 10 s of audio with 12 s of background gives {0, 10}. A background
    // short by rounding alone, such as 9.9995 s, is used whole, so no sliver follows it.
    if (backgroundDuration >= audioDuration - kSameLength) {
        pieces.append(Piece{0, std::min(audioDuration, backgroundDuration)});
        return pieces;
    }
    double at = 0;
    // With 10 s of audio and 4 s of background this adds {0, 4} and {4, 4} and stops at 8, leaving
    // {8, 2} for the remainder. The tolerance keeps a last copy whole when it overruns by up to a
    // millisecond.
    while (at + backgroundDuration <= audioDuration + kSameLength) {
        pieces.append(Piece{at, backgroundDuration});
        at += backgroundDuration;
    }
    if (audioDuration - at > kSameLength)
        pieces.append(Piece{at, audioDuration - at});
    return pieces;
}

void AudioOverlap::overlapAudio(const QString &audioPath, const QString &backgroundPath, const QString &outputPath,
                                Completion completion)
{
    // Failures found before the export are told the same way as its end: later, on the main queue.
    auto finish = [&](bool ok, const QString &error) {
        // The values are copied because the block runs after this call's locals are gone.
        if (completion)
            kit::DispatchQueue::main().async([completion, ok, error] { completion(ok, error); });
    };
    if (audioPath.isNull() || backgroundPath.isNull() || outputPath.isNull())
        return finish(false, QString());

    kit::MediaComposition composition;
    const int voiceTrack = composition.addTrack(kit::MediaComposition::Kind::Audio);
    const kit::MediaInfo audio = kit::MediaInfo::probe(audioPath);
    if (!audio.hasAudio)
        return finish(false, QString());
    QString error;
    if (!composition.insertTimeRange(voiceTrack, audioPath, 0, audio.audioDuration, 0, &error)) {
        qInfo("Current Audio Track Error: %s", qPrintable(error));
        return finish(false, error);
    }

    const int backgroundTrack = composition.addTrack(kit::MediaComposition::Kind::Audio);
    const kit::MediaInfo background = kit::MediaInfo::probe(backgroundPath);
    if (!background.hasAudio)
        return finish(false, QString());
    for (const Piece &piece : backgroundPieces(audio.audioDuration, background.audioDuration)) {
        if (!composition.insertTimeRange(backgroundTrack, backgroundPath, 0, piece.duration, piece.at, &error)) {
            qInfo("Current Audio Track Error: %s", qPrintable(error));
            return finish(false, error);
        }
    }

    // An export never overwrites: a mix made before for this output goes first.
    QFile::remove(outputPath);
    // The handler's own share of the exporter keeps it alive after this function returns.
    auto exporter = std::make_shared<kit::MediaExport>(composition, outputPath, kit::MediaExport::FileType::AppleM4A);
    exporter->exportAsynchronously([exporter, completion] { reportExportEnd(*exporter, completion); });
}
