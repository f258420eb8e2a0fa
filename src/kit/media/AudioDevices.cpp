/*
 * Answers which speaker and microphone may be used, putting one process-wide switch in front of
 * Qt's default devices; a null device means none or switched off.
 */
#include "kit/media/AudioDevices.h"

#include <QMediaDevices>
#include <atomic>

namespace kit {

namespace {
std::atomic<bool> &enabledFlag()
{
    // Read once, on first use; an unset or non-numeric variable counts as 0 and leaves devices
    // enabled.
    static std::atomic<bool> enabled(qEnvironmentVariableIntValue("ZENTRA_NO_AUDIO") == 0);
    return enabled;
}
} // namespace

bool AudioDevices::hasOutput()
{
    return !output().isNull();
}

bool AudioDevices::hasInput()
{
    return !input().isNull();
}

QAudioDevice AudioDevices::output()
{
    return isEnabled() ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
}

QAudioDevice AudioDevices::input()
{
    return isEnabled() ? QMediaDevices::defaultAudioInput() : QAudioDevice();
}

void AudioDevices::setEnabled(bool enabled)
{
    enabledFlag() = enabled;
}

bool AudioDevices::isEnabled()
{
    return enabledFlag();
}

} // namespace kit
