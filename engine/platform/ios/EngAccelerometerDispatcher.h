#pragma once

#include "engine/core/Acceleration.h"

namespace engine {

// How the interface is turned, as the platform numbers it.
enum class InterfaceOrientation {
    PORTRAIT = 1,
    PORTRAIT_UPSIDE_DOWN = 2,
    LANDSCAPE_RIGHT = 3,
    LANDSCAPE_LEFT = 4,
};

// One raw motion-sensor sample: x, y, z in g, timestamp in seconds.
struct AccelerometerSample {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

// Turns motion-sensor samples into acceleration events. This machine has no motion
// sensor, so nothing feeds it samples: switching it on and setting the interval are
// accepted and kept, and no event ever comes unless a sample source calls accelerometer.
// Main thread only.
class EngAccelerometerDispatcher {
public:
    static EngAccelerometerDispatcher* sharedAccelerometerDispather();
    static void destroyInstance();

    void setAccelerometerEnabled(bool isEnabled);
    bool isAccelerometerEnabled() const { return _enabled; }
    void setAccelerometerInterval(double interval);
    double getAccelerometerInterval() const { return _interval; }

    // Turns the sample to the interface orientation (z unchanged) and dispatches it to
    // the Director's event dispatcher. An orientation the platform does not name leaves
    // the values as they are.
    void accelerometer(const AccelerometerSample& sample, InterfaceOrientation orientation);
    const Acceleration& lastAcceleration() const { return _acceleration; }

    EngAccelerometerDispatcher(const EngAccelerometerDispatcher&) = delete;
    EngAccelerometerDispatcher& operator=(const EngAccelerometerDispatcher&) = delete;

private:
    EngAccelerometerDispatcher() = default;

    Acceleration _acceleration;
    bool _enabled = false;
    double _interval = 1.0 / 60.0;
};

} // namespace engine
