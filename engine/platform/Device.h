#pragma once

namespace engine {

// Platform device services. This machine has no motion sensor: the accelerometer
// switch and interval are kept so callers and tests can read them back, and no sample
// is ever produced.
class Device {
public:
    static void setAccelerometerEnabled(bool isEnabled);
    static bool isAccelerometerEnabled();
    // Seconds between samples; a value that is not above 0 is refused and logged.
    static void setAccelerometerInterval(float interval);
    static float getAccelerometerInterval();

private:
    Device() = delete;
};

} // namespace engine
