#pragma once

#include <memory>

#include "engine/core/FrameDriver.h"

namespace hostkit {
class DisplayLink;
class RunLoop;
} // namespace hostkit

namespace engine {

// Makes frames happen: owns the display link that calls the Director's main loop
// once every `interval` display refreshes on the main run loop.
class EngDirectorCaller : public FrameDriver {
public:
    // The shared caller, created on first use with interval 0.
    static EngDirectorCaller* sharedDirectorCaller();
    // Stops and deletes the shared caller (safe from inside its own frame); the
    // application forgets it as its frame driver.
    static void destroy();

    ~EngDirectorCaller() override;

    // Replaces any running display link by a new one at the current interval.
    void startMainLoop() override;
    void stopMainLoop();
    // interval = seconds x 60, truncated; then starts again.
    void setAnimationInterval(double seconds) override;
    // One tick: the GL view's context current, then the Director's main loop.
    void doCaller();

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    bool isRunning() const { return _displayLink != nullptr; }

    // The loop new display links go on; the main run loop unless set (tests).
    static void setRunLoop(hostkit::RunLoop* loop);

private:
    EngDirectorCaller() = default;

    std::unique_ptr<hostkit::DisplayLink> _displayLink;
    int _interval = 0;
};

} // namespace engine
