#pragma once

#include <string>

#include "engine/platform/ios/EngHostClock.h"
#include "hostkit/LifecycleHandler.h"
#include "hostkit/TouchScript.h"
#include "hostkit/VirtualClock.h"

namespace engine {
class Application;
}

namespace hostkit {
class GLSurface;
}

// The application shell: creates the platform view over a window (or an off-screen
// surface), hands it to the Director, starts the application, forwards the window's
// life cycle, and runs the main run loop until the window closes or enough frames
// were shown.
class AppController : public hostkit::LifecycleHandler {
public:
    struct Options {
        bool headless = false;
        int frames = -1;          // -1: until the window closes
        int screenshotFrame = -1; // frame (0-based) saved as PNG
        std::string screenshotPath;
        std::string inputScript; // timed touches, empty for none
    };

    explicit AppController(const Options& options)
        : _options(options)
    {
    }

    // The exit status of the process: 2 for an unusable touch script, 1 when the
    // application could not start, a scripted touch could not be placed (a tap on a
    // name the running scene lacks) or a requested screenshot was not written.
    int run(engine::Application& application);

    void didEnterBackground() override;
    void willEnterForeground() override;

    int framesShown() const { return _framesShown; }

private:
    bool launch(engine::Application& application);
    void onFramePresented(const hostkit::GLSurface& surface);
    void deliverScriptedTouches();
    // False, after saying why on stderr, when a requested screenshot was not written.
    bool screenshotDelivered() const;

    Options _options;
    hostkit::VirtualClock _virtualClock;
    engine::EngHostClock _hostClock;
    engine::Application* _application = nullptr;
    hostkit::GLSurface* _surface = nullptr; // owned by the platform view
    hostkit::TouchScript _touchScript;
    int _framesShown = 0;
    bool _screenshotFailed = false;
    bool _touchFailed = false;
};
