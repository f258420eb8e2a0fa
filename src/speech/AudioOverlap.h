#pragma once

#include <QList>
#include <QString>
#include <functional>

// Lays a background track under an audio file, repeated or cut to the audio's length, and exports
// the mix as an M4A file on the thread pool. The completion runs later on the main thread.
class AudioOverlap
{
public:
    using Completion = std::function<void(bool success, const QString &error)>;
    // One placement of the background: from its start, `duration` seconds at `at`.
    struct Piece
    {
        double at = 0;
        double duration = 0;
        bool operator==(const Piece &other) const = default;
    };

    void overlapAudio(const QString &audioPath, const QString &backgroundPath, const QString &outputPath,
                      Completion completion);

    // How a background of one length covers audio of another: whole copies one after the other,
    // ending with its first part as long as what remains.
    static QList<Piece> backgroundPieces(double audioDuration, double backgroundDuration);
};
