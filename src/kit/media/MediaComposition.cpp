/*
 * Builds the timeline in memory: a stretch is checked against its probed source file before it is
 * stored, so a refused one leaves the track as it was, and no media is copied here.
 */
#include "kit/media/MediaComposition.h"

#include "kit/media/MediaInfo.h"

namespace kit {

int MediaComposition::addTrack(Kind kind)
{
    tracks_.append(Track{kind, {}});
    return int(tracks_.size()) - 1;
}

bool MediaComposition::insertTimeRange(int track, const QString &sourcePath, double sourceStart, double duration,
                                       double at, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (track < 0 || track >= tracks_.size())
        return fail(QStringLiteral("there is no track %1").arg(track));
    const MediaInfo info = MediaInfo::probe(sourcePath);
    if (!info.opened)
        return fail(info.error);
    const bool video = tracks_[track].kind == Kind::Video;
    if (video ? !info.hasVideo : !info.hasAudio)
        return fail(QStringLiteral("%1 has no %2 stream").arg(sourcePath, video ? "video" : "audio"));
    if (duration <= 0 || sourceStart < 0 || at < 0)
        return fail(QStringLiteral("an empty or negative stretch cannot be inserted"));
    const double length = video ? info.videoDuration : info.audioDuration;
    // With a source of 5 s, a stretch from 3 s lasting 2.001 s ends at 5.001 s and is accepted;
    // one lasting 2.003 s is refused.
    constexpr double slack = 0.002; // container rounding
    if (sourceStart + duration > length + slack)
        return fail(QStringLiteral("%1 s to %2 s lies outside the %3 s of %4")
                        .arg(sourceStart).arg(sourceStart + duration).arg(length).arg(sourcePath));
    tracks_[track].insertions.append(Insertion{sourcePath, sourceStart, duration, at});
    return true;
}

double MediaComposition::duration() const
{
    // Stretches may be stored in any order, so the latest end is searched for: one at 1 s lasting
    // 8 s outlasts one at 4 s lasting 2 s, giving 9. Without stretches the result is 0.
    double end = 0;
    for (const Track &track : tracks_)
        for (const Insertion &insertion : track.insertions)
            end = std::max(end, insertion.at + insertion.duration);
    return end;
}

} // namespace kit
