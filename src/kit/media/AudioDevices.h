#pragma once

#include <QAudioDevice>

namespace kit {

// Whether sound can reach a speaker or come from a microphone. Without a device (a headless server,
// CI) players and recorders still run on the clock, silently; "ZENTRA_NO_AUDIO=1" or
// setEnabled(false) makes a machine with devices behave the same way.
class AudioDevices
{
public:
    static bool hasOutput();
    static bool hasInput();
    // The default devices; null ones when there are none or devices are switched off.
    static QAudioDevice output();
    static QAudioDevice input();
    static void setEnabled(bool enabled);
    static bool isEnabled();
};

} // namespace kit
