/*
 * Drives the frames: a display link on the run loop calls doCaller, which makes the view's GL
 * context current and runs the Director's main loop. Starting always builds a new link, so a
 * changed interval or run loop takes effect only at the next start.
 */
#include "engine/platform/ios/EngDirectorCaller.h"

#include "engine/core/Application.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "hostkit/DisplayLink.h"
#include "hostkit/GLSurface.h"
#include "hostkit/RunLoop.h"

namespace engine {

namespace {

EngDirectorCaller* s_sharedCaller = nullptr;
hostkit::RunLoop* s_runLoop = nullptr;

hostkit::RunLoop& runLoop()
{
    return s_runLoop != nullptr ? *s_runLoop : hostkit::RunLoop::main();
}

} // namespace

EngDirectorCaller* EngDirectorCaller::sharedDirectorCaller()
{
    if (s_sharedCaller == nullptr) {
        s_sharedCaller = new EngDirectorCaller();
    }
    return s_sharedCaller;
}

void EngDirectorCaller::destroy()
{
    EngDirectorCaller* caller = s_sharedCaller;
    if (caller == nullptr) {
        return;
    }
    // Cleared first, so code reached during the teardown no longer finds the caller that is about
    // to be deleted.
    s_sharedCaller = nullptr;
    Application* application = Application::getInstance();
    // Another frame driver may have been installed since; that one is left in place.
    if (application != nullptr && application->getFrameDriver() == caller) {
        application->setFrameDriver(nullptr);
    }
    caller->stopMainLoop();
    delete caller;
}

void EngDirectorCaller::setRunLoop(hostkit::RunLoop* loop)
{
    s_runLoop = loop;
}

EngDirectorCaller::~EngDirectorCaller()
{
    // The link's callback holds a raw this, so the link must not outlive the caller.
    stopMainLoop();
}

void EngDirectorCaller::startMainLoop()
{
    stopMainLoop();
    _displayLink = std::make_unique<hostkit::DisplayLink>([this] { doCaller(); });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(runLoop());
}

void EngDirectorCaller::stopMainLoop()
{
    if (_displayLink) {
        _displayLink->invalidate();
        _displayLink.reset();
    }
}

void EngDirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    // Seconds become whole refreshes at 60 per second: 1/30 gives 2, 0.04 gives 2.4 and so 2, and
    // anything under 1/60 gives 0.
    _interval = static_cast<int>(seconds * 60.0);
    startMainLoop();
}

void EngDirectorCaller::doCaller()
{
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) {
        if (EngEAGLView* platformView = view->getEAGLView()) {
            platformView->context()->makeCurrent();
        }
    }
    // The main loop may end the Director and with it this caller: nothing after it.
    director->mainLoop();
}

} // namespace engine
