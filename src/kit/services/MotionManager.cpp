/*
 * Gyroscope availability, the current rate and the count of running managers are shared by all
 * managers, while each has its own active flag.
 */
#include "kit/services/MotionManager.h"

namespace kit {

namespace {
bool gyroAvailable = false;
std::optional<MotionManager::RotationRate> currentRate;
int activeManagers = 0;
} // namespace

MotionManager::MotionManager() = default;

// Stopping here keeps the shared count right when a running manager is destroyed.
MotionManager::~MotionManager()
{
    stopGyroUpdates();
}

bool MotionManager::isGyroAvailable() const
{
    return gyroAvailable;
}

void MotionManager::startGyroUpdates()
{
    // A repeated start must not count twice. Without a gyroscope the call does nothing, which
    // isGyroActive shows.
    if (active_ || !gyroAvailable)
        return;
    active_ = true;
    ++activeManagers;
}

void MotionManager::stopGyroUpdates()
{
    if (!active_)
        return;
    active_ = false;
    --activeManagers;
}

std::optional<MotionManager::RotationRate> MotionManager::gyroData() const
{
    if (!active_)
        return std::nullopt;
    return currentRate;
}

// Affects later starts; managers already running stay active.
void MotionManager::setGyroAvailableForTesting(bool available)
{
    gyroAvailable = available;
}

void MotionManager::setRotationRateForTesting(const std::optional<RotationRate> &rate)
{
    currentRate = rate;
}

int MotionManager::activeCount()
{
    return activeManagers;
}

} // namespace kit
