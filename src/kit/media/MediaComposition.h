#pragma once

#include <QList>
#include <QString>

namespace kit {

// A timeline of audio and video tracks made of stretches of other files, for MediaExport to write.
class MediaComposition
{
public:
    enum class Kind { Audio, Video };
    // One stretch of a file placed on a track.
    struct Insertion
    {
        QString path;
        double sourceStart = 0;
        double duration = 0;
        double at = 0;
    };
    // One track and what was placed on it.
    struct Track
    {
        Kind kind = Kind::Audio;
        QList<Insertion> insertions;
    };

    // Returns the new track's index.
    int addTrack(Kind kind);
    // Places [sourceStart, sourceStart + duration) of the source's first stream of the track's kind
    // at `at` seconds. False with the reason when the source has no such stream, or the stretch lies
    // outside it.
    bool insertTimeRange(int track, const QString &sourcePath, double sourceStart, double duration, double at,
                         QString *error = nullptr);

    const QList<Track> &tracks() const { return tracks_; }
    // The end of the last stretch of any track.
    double duration() const;

private:
    QList<Track> tracks_;
};

} // namespace kit
