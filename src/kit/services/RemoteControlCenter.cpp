/*
 * Passes each event to the current receiver directly, within the sender's call, and translates Qt
 * media keys into such events.
 */
#include "kit/services/RemoteControlCenter.h"

#include <Qt>

namespace kit {

RemoteControlCenter &RemoteControlCenter::shared()
{
    static RemoteControlCenter center;
    return center;
}

void RemoteControlCenter::resignReceiver(RemoteControlReceiver *receiver)
{
    if (receiver_ == receiver)
        receiver_ = nullptr;
}

bool RemoteControlCenter::sendEvent(const RemoteControlEvent &event)
{
    // An event that finds no taker is dropped, not kept for a later receiver.
    if (!receiving_ || !receiver_)
        return false;
    receiver_->remoteControlReceivedWithEvent(event);
    return true;
}

// Only translates; the caller passes the result to sendEvent() itself.
std::optional<RemoteControlEvent> RemoteControlCenter::eventForKey(int key)
{
    using Subtype = RemoteControlEvent::Subtype;
    Subtype subtype;
    switch (key) {
    case Qt::Key_MediaPlay:
        subtype = Subtype::Play;
        break;
    case Qt::Key_MediaPause:
        subtype = Subtype::Pause;
        break;
    case Qt::Key_MediaTogglePlayPause:
        subtype = Subtype::TogglePlayPause;
        break;
    case Qt::Key_MediaNext:
        subtype = Subtype::NextTrack;
        break;
    case Qt::Key_MediaPrevious:
        subtype = Subtype::PreviousTrack;
        break;
    case Qt::Key_MediaStop:
        subtype = Subtype::Stop;
        break;
    // Other keys leave here, so subtype has been set whenever the return below is reached.
    default:
        return std::nullopt;
    }
    return RemoteControlEvent{RemoteControlEvent::Type::RemoteControl, subtype};
}

} // namespace kit
