#pragma once

namespace engine {

// What drives the frames: calls the Director's main loop once per animation
// interval on the main thread. The platform layer supplies it to the Application.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;

    // Starts calling frames, replacing any running schedule.
    virtual void startMainLoop() = 0;
    // Re-times (and restarts) the frames to one per interval.
    virtual void setAnimationInterval(double seconds) = 0;
};

} // namespace engine
