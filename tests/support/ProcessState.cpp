#include "support/ProcessState.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/animation/AnimationEngine.h"
#include "kit/media/AudioDevices.h"
#include "kit/text/Keyboard.h"
#include "kit/views/View.h"

#include <QCoreApplication>
#include <QEvent>
#include <vector>

namespace {

std::vector<std::function<void()>> &registeredResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

void addProcessReset(std::function<void()> reset) { registeredResets().push_back(std::move(reset)); }

void resetProcessState()
{
    // Quitting closes the windows, and closing the last one asks to quit again. Delivered in a
    // later test, that request would end every event loop of the process at once from then on.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    kit::Clock::shared().setVirtual(false); // drops entries a test left on the clock
    kit::Device::setCurrent(kit::Device::Class::Phone);
    if (kit::AnimationEngine::jumpsToEnd())
        kit::AnimationEngine::setJumpToEnd(false);
    if (kit::AnimationEngine::slowDownFactor() != 1)
        kit::AnimationEngine::setSlowDownFactor(1);
    kit::Layer::setChangeHook({});
    kit::AudioDevices::setEnabled(qEnvironmentVariableIntValue("ZENTRA_NO_AUDIO") == 0);
    // Only English, as on a first start before a target language is chosen.
    kit::Keyboard::shared().setInstalledLayouts({QStringLiteral("en")});
    kit::View::setUserInterfaceLayoutDirection(Qt::LeftToRight);
    for (const auto &reset : registeredResets())
        reset();
}
