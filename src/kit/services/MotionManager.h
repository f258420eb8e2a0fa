#pragma once

#include <optional>

namespace kit {

// The device's motion sensors as far as the app reads them: whether a gyroscope exists, starting
// and stopping its updates at an interval, and the latest rotation rate. This machine has no
// gyroscope; tests make one available and feed its rates with the static testing setters. Main
// thread only.
class MotionManager
{
public:
    struct RotationRate
    {
        double x = 0;
        double y = 0;
        double z = 0;
    };

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager &) = delete;
    MotionManager &operator=(const MotionManager &) = delete;

    bool isGyroAvailable() const;
    bool isGyroActive() const { return active_; }
    double gyroUpdateInterval() const { return interval_; }
    void setGyroUpdateInterval(double seconds) { interval_ = seconds; }
    void startGyroUpdates();
    void stopGyroUpdates();
    // The latest rate (radians per second about each axis) while updates run; none before the
    // first sample or while stopped.
    std::optional<RotationRate> gyroData() const;

    // Tests: whether a gyroscope exists, and the rate it reports from now on (none clears it).
    static void setGyroAvailableForTesting(bool available);
    static void setRotationRateForTesting(const std::optional<RotationRate> &rate);
    // How many managers run updates now.
    static int activeCount();

private:
    bool active_ = false;
    double interval_ = 0.01;
};

} // namespace kit
