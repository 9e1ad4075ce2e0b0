#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/RootViewController.h"

#include "engine/platform/ios/EngHostClock.h"
#include "hostkit/CommandLine.h"
#include "hostkit/LifecycleHandler.h"
#include "hostkit/TouchScript.h"
#include "hostkit/VirtualClock.h"

namespace engine {
class Application;
}

namespace hostkit {
class GLSurface;
}

// The application shell: tells the store channel's wrapper of the launch, creates the
// platform view over a window (or an off-screen surface) with its view controller,
// hands it to the Director, starts the analytics bridge and the application, forwards
// the window's life cycle, and runs the main run loop until the window closes or enough
// frames were shown.
class AppController : public hostkit::LifecycleHandler {
public:
    struct Options {
        bool headless = false;
        int frames = -1;          // -1: until the window closes
        std::vector<hostkit::CommandLine::Screenshot> screenshots; // frames (0-based) saved as PNGs
        std::string inputScript;  // timed touches, empty for none
        bool showTouches = false; // a marker follows the touch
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
    // A URL handed to the application goes to the store channel's wrapper.
    bool handleOpenURL(const std::string& url);
    // All orientations but upside-down portrait; the wrapper is told of the query.
    int supportedInterfaceOrientationsForWindow();

    RootViewController* viewController() const { return _viewController.get(); }

    int framesShown() const { return _framesShown; }

private:
    bool launch(engine::Application& application);
    void onFramePresented(const hostkit::GLSurface& surface);
    void deliverScriptedTouches();
    // False, after saying why on stderr, when a requested screenshot was not written.
    bool screenshotsDelivered() const;
    // Whether the run ended while an await of the touch script still waited (said why).
    bool scriptStillWaiting() const;
    // Gives the machine a moment while an await of the touch script waits.
    void yieldWhileAwaiting() const;
    // Whether the frame about to be drawn is looked at: always in a window; headless,
    // only when a screenshot takes it.
    bool nextFrameSeen() const;
    bool writeScreenshot(const hostkit::GLSurface& surface, const std::string& path);
    void addTouchMarkerOnce();

    Options _options;
    hostkit::VirtualClock _virtualClock;
    engine::EngHostClock _hostClock;
    engine::Application* _application = nullptr;
    hostkit::GLSurface* _surface = nullptr; // owned by the platform view
    std::unique_ptr<RootViewController> _viewController;
    hostkit::TouchScript _touchScript;
    int _framesShown = 0;
    bool _screenshotFailed = false;
    bool _touchFailed = false;
    bool _touchMarkerAdded = false;
    // The touch script's shots of the frame about to be shown, and its end.
    std::vector<std::string> _scriptShots;
    bool _scriptEnded = false;
};
