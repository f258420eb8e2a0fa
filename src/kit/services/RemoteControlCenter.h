#pragma once

#include <QPointer>
#include <optional>

class QObject;

namespace kit {

// A command for the app's media playback from outside its screens: on a phone the lock screen and
// the headphones send them; on the desktop the window's media keys do.
struct RemoteControlEvent
{
    enum class Type { Touches, Motion, RemoteControl };
    enum class Subtype { None, Play, Pause, Stop, TogglePlayPause, NextTrack, PreviousTrack };
    Type type = Type::RemoteControl;
    Subtype subtype = Subtype::None;
};

// Whoever takes the remote-control events (a playing screen).
class RemoteControlReceiver
{
public:
    virtual ~RemoteControlReceiver() = default;
    virtual void remoteControlReceivedWithEvent(const RemoteControlEvent &event) = 0;
};

// Routes remote-control events to the one receiver while the app has asked for them. Main thread
// only.
class RemoteControlCenter
{
public:
    static RemoteControlCenter &shared();

    void beginReceivingRemoteControlEvents() { receiving_ = true; }
    void endReceivingRemoteControlEvents() { receiving_ = false; }
    bool isReceivingRemoteControlEvents() const { return receiving_; }

    // Not owned. The receiver takes events only while it is set and events are being received.
    RemoteControlReceiver *receiver() const { return receiver_; }
    void setReceiver(RemoteControlReceiver *receiver) { receiver_ = receiver; }
    // Clears the receiver only when it is still `receiver` (a newer screen may have taken over).
    void resignReceiver(RemoteControlReceiver *receiver);

    // Returns whether a receiver took the event.
    bool sendEvent(const RemoteControlEvent &event);
    // The event a media key of the keyboard stands for (a Qt::Key), if it is one.
    static std::optional<RemoteControlEvent> eventForKey(int key);

private:
    RemoteControlCenter() = default;
    RemoteControlReceiver *receiver_ = nullptr;
    bool receiving_ = false;
};

} // namespace kit
