// Media keys of the window become remote-control events for the one receiver, while the app asks
// for them.
#include "kit/services/RemoteControlCenter.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using Subtype = kit::RemoteControlEvent::Subtype;

// Records the subtypes in order of arrival, so a test can check both what came and that nothing
// else did.
struct Receiver : kit::RemoteControlReceiver
{
    std::vector<Subtype> received;
    void remoteControlReceivedWithEvent(const kit::RemoteControlEvent &event) override
    {
        EXPECT_EQ(event.type, kit::RemoteControlEvent::Type::RemoteControl);
        received.push_back(event.subtype);
    }
};

class RemoteControl : public ::testing::Test
{
protected:
    // The centre is shared by the whole process while the receiver is a member of the fixture. It
    // has to be unset here, or the centre would keep a pointer to a destroyed object and go on
    // receiving in the next test.
    void TearDown() override
    {
        center.endReceivingRemoteControlEvents();
        center.setReceiver(nullptr);
    }
    void press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent() delivers before it returns, so the event can live on the stack and the
        // receiver can be checked right after a press.
        QCoreApplication::sendEvent(&window, &event);
    }
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::RemoteControlCenter &center = kit::RemoteControlCenter::shared();
    Receiver receiver;
};

struct KeyCase
{
    const char *name;
    int key;
    Subtype subtype;
};

// Combines the shared fixture with a parameter, so the same set-up and TearDown serve each key.
class MediaKeys : public RemoteControl, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MediaKeys, BecomeTheirRemoteControlEvent)
{
    center.setReceiver(&receiver);
    center.beginReceivingRemoteControlEvents();
    press(GetParam().key);
    EXPECT_EQ(receiver.received, std::vector<Subtype>{GetParam().subtype});
}

INSTANTIATE_TEST_SUITE_P(Keys, MediaKeys,
                         ::testing::Values(KeyCase{"play", Qt::Key_MediaPlay, Subtype::Play},
                                           KeyCase{"pause", Qt::Key_MediaPause, Subtype::Pause},
                                           KeyCase{"play_pause", Qt::Key_MediaTogglePlayPause, Subtype::TogglePlayPause},
                                           KeyCase{"next", Qt::Key_MediaNext, Subtype::NextTrack},
                                           KeyCase{"previous", Qt::Key_MediaPrevious, Subtype::PreviousTrack},
                                           KeyCase{"stop", Qt::Key_MediaStop, Subtype::Stop}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(RemoteControl, NothingArrivesBeforeTheAppAsksOrAfterItStopsOrForOtherKeys)
{
    center.setReceiver(&receiver);
    // Having a receiver is not enough: nothing has asked for events yet, so this key is dropped.
    press(Qt::Key_MediaNext);
    center.beginReceivingRemoteControlEvents();
    // Now events are on, so these two presses show that ordinary keys are not turned into
    // remote-control events.
    press(Qt::Key_A);
    press(Qt::Key_Space);
    center.endReceivingRemoteControlEvents();
    // The same media key as at the start, this time after receiving has ended, with the receiver
    // still set.
    press(Qt::Key_MediaNext);
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(RemoteControl, AReceiverThatResignsLateDoesNotUnsetItsSuccessor)
{
    Receiver newer;
    center.beginReceivingRemoteControlEvents();
    center.setReceiver(&receiver);
    center.setReceiver(&newer);
    // Resigning has an effect only for the current receiver. By now that is "newer", so this call
    // must change nothing and the next key must still reach "newer".
    center.resignReceiver(&receiver);
    press(Qt::Key_MediaPrevious);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_EQ(newer.received, std::vector<Subtype>{Subtype::PreviousTrack});
    // The current receiver does resign, which leaves the centre with none. It also has to happen
    // before "newer", a local of this test, goes out of scope.
    center.resignReceiver(&newer);
    EXPECT_EQ(center.receiver(), nullptr);
}

} // namespace
