#include "support/ProcessState.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/animation/AnimationEngine.h"
#include "kit/media/AudioDevices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The shared test main resets these before every test; each row leaves one behind, as a test that
// fails half-way (or forgets) would, and checks that the next test would not see it.
namespace {

struct LeftBehind
{
    const char *name;
    std::function<void()> leave;
    std::function<bool()> isBackToNormal;
};

class ProcessState : public ::testing::TestWithParam<LeftBehind> {};

bool changeHookCalled = false;

// Whether an event loop still runs until it is told to stop, once everything posted so far has
// been delivered.
bool eventLoopsRun()
{
    QCoreApplication::sendPostedEvents();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    return loop.exec() == 7;
}

} // namespace

TEST_P(ProcessState, WhatATestLeavesBehindIsPutBack)
{
    GetParam().leave();
    resetProcessState();
    EXPECT_TRUE(GetParam().isBackToNormal());
}

INSTANTIATE_TEST_SUITE_P(
    TestMain, ProcessState,
    ::testing::Values(
        LeftBehind{"quit_request",
                   [] { QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit)); },
                   [] { return eventLoopsRun(); }},
        LeftBehind{"clock_entries", [] { kit::Clock::shared().schedule(3600, [] {}); },
                   [] { return kit::Clock::shared().pendingCount() == 0; }},
        LeftBehind{"animations_jump_to_end", [] { kit::AnimationEngine::setJumpToEnd(true); },
                   [] { return !kit::AnimationEngine::jumpsToEnd(); }},
        LeftBehind{"animations_slowed_down", [] { kit::AnimationEngine::setSlowDownFactor(10); },
                   [] { return kit::AnimationEngine::slowDownFactor() == 1; }},
        LeftBehind{"device_class", [] { kit::Device::setCurrent(kit::Device::Class::Pad); },
                   [] { return kit::Device::current() == kit::Device::Class::Phone; }},
        LeftBehind{"layer_change_hook",
                   [] {
                       changeHookCalled = false;
                       kit::Layer::setChangeHook([](kit::Layer &, kit::LayerKey, const QVariant &) { changeHookCalled = true; });
                   },
                   [] {
                       kit::Layer layer;
                       layer.setOpacity(0.5);
                       return !changeHookCalled;
                   }},
        LeftBehind{"audio_devices_off", [] { kit::AudioDevices::setEnabled(false); },
                   [] { return kit::AudioDevices::isEnabled() == (qEnvironmentVariableIntValue("ZENTRA_NO_AUDIO") == 0); }}),
    [](const auto &row) { return std::string(row.param.name); });
