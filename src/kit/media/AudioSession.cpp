/*
 * Keeps the state of an audio session in memory: category, activity, silent switch and record
 * permission. Nothing here touches an audio device; setters store values and getters return them
 * under one mutex, so calls may come from different threads. A switch can make category and
 * activation changes fail, which leaves the stored state as it was.
 */
#include "kit/media/AudioSession.h"

#include "kit/foundation/Clock.h"

namespace kit {

AudioSession &AudioSession::shared()
{
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(Category category, QString *error)
{
    std::lock_guard lock(mutex_);
    if (failsChanges_) {
        if (error)
            *error = QStringLiteral("the audio session refused the category change");
        return false;
    }
    category_ = category;
    // An accepted change is added even when the category stays the same; refused ones are not.
    history_.append(category);
    return true;
}

AudioSession::Category AudioSession::category() const
{
    std::lock_guard lock(mutex_);
    return category_;
}

QList<AudioSession::Category> AudioSession::categoryHistory() const
{
    std::lock_guard lock(mutex_);
    return history_;
}

bool AudioSession::setActive(bool active, QString *error)
{
    std::lock_guard lock(mutex_);
    if (failsChanges_) {
        if (error)
            *error = QStringLiteral("the audio session could not be activated");
        return false;
    }
    active_ = active;
    return true;
}

bool AudioSession::isActive() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

QString AudioSession::audioRoute() const
{
    std::lock_guard lock(mutex_);
    // An empty route stands for the silent switch being on.
    return silentSwitch_ ? QString() : QStringLiteral("Speaker");
}

bool AudioSession::isSilentSwitchOn() const
{
    std::lock_guard lock(mutex_);
    return silentSwitch_;
}

void AudioSession::setSilentSwitchOn(bool on)
{
    std::lock_guard lock(mutex_);
    silentSwitch_ = on;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer)
{
    bool granted;
    {
        std::lock_guard lock(mutex_);
        if (permission_ == RecordPermission::Undetermined)
            permission_ = RecordPermission::Granted; // the desktop asks nobody
        granted = permission_ == RecordPermission::Granted;
    }
    // Scheduled after the lock is released, so the answer may call the session again without
    // deadlock. It carries the value found now, even if the permission changes before it runs.
    Clock::shared().schedule(0, [answer = std::move(answer), granted] { answer(granted); });
}

AudioSession::RecordPermission AudioSession::recordPermission() const
{
    std::lock_guard lock(mutex_);
    return permission_;
}

void AudioSession::setRecordPermission(RecordPermission permission)
{
    std::lock_guard lock(mutex_);
    permission_ = permission;
}

void AudioSession::setFailsChanges(bool fail)
{
    std::lock_guard lock(mutex_);
    failsChanges_ = fail;
}

void AudioSession::reset()
{
    std::lock_guard lock(mutex_);
    category_ = Category::SoloAmbient;
    history_.clear();
    active_ = false;
    silentSwitch_ = false;
    failsChanges_ = false;
    // Permission ends up granted, not undetermined, so a later request is answered with true
    // unless setRecordPermission() changes it.
    permission_ = RecordPermission::Granted;
}

} // namespace kit
