#include "engine/platform/Device.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

struct AccelerometerState {
    bool enabled = false;
    float interval = 1.0f / 60.0f;
};

AccelerometerState& accelerometer()
{
    static AccelerometerState state;
    return state;
}

} // namespace

void Device::setAccelerometerEnabled(bool isEnabled)
{
    accelerometer().enabled = isEnabled;
}

bool Device::isAccelerometerEnabled()
{
    return accelerometer().enabled;
}

void Device::setAccelerometerInterval(float interval)
{
    if (!(interval > 0.0f)) {
        log("Device::setAccelerometerInterval: interval %g is not above 0; kept %g", static_cast<double>(interval),
            static_cast<double>(accelerometer().interval));
        return;
    }
    accelerometer().interval = interval;
}

float Device::getAccelerometerInterval()
{
    return accelerometer().interval;
}

} // namespace engine
