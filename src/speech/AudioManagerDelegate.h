#pragma once

#include <QString>

// Hears from AudioMng that a file playback or a recording ended, with the file's full path. Both
// operations are optional: the defaults do nothing.
class AudioManagerDelegate
{
public:
    virtual ~AudioManagerDelegate() = default;
    virtual void didFinishPlayingFromFilePath(const QString &path) { Q_UNUSED(path); }
    virtual void didFinishRecordingAtFilePath(const QString &path) { Q_UNUSED(path); }
};
