#pragma once

#include <QString>

// Hears from AudioMng that a file playback or a recording ended, with the file's full path, or that
// the microphone was taken away (discardRecording). Every operation is optional: the defaults do
// nothing.
class AudioManagerDelegate
{
public:
    virtual ~AudioManagerDelegate() = default;
    virtual void didFinishPlayingFromFilePath(const QString &path) { Q_UNUSED(path); }
    virtual void didFinishRecordingAtFilePath(const QString &path) { Q_UNUSED(path); }
    // Nothing of the recording under way, or of one about to start, is kept.
    virtual void didDiscardRecording() {}
};
