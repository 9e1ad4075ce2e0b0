#include "app/AppController.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/SceneTouchTargets.h"
#include "app/TouchMarker.h"
#include "engine/audio/ios/SndAudioManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/ios/EngDirectorCaller.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "game/net/SDKUtil.h"
#include "hostkit/FontFaces.h"
#include "hostkit/GLSurface.h"
#include "hostkit/HeapSettings.h"
#include "hostkit/KeyValueDefaults.h"
#include "hostkit/KeyboardHandler.h"
#include "hostkit/PngWriter.h"
#include "hostkit/RunLoop.h"
#include "hostkit/StoreWrapper.h"
#include "hostkit/WorkAhead.h"

namespace {

// Errors that end the run go where command-line errors go; log lines stay on stdout.
void reportFailure(const std::string& message)
{
    std::fprintf(stderr, "savlen: %s\n", message.c_str());
    std::fflush(stderr);
}

// The store channel's wrapper, found by its class name; null (every send a no-op) when
// the channel ships none.
const hostkit::StoreWrapper* storeWrapper()
{
    return hostkit::StoreWrapper::classNamed(hostkit::StoreWrapper::kClassName);
}

} // namespace

int AppController::run(engine::Application& application)
{
    if (!_options.inputScript.empty()) {
        std::string error;
        if (!_touchScript.load(_options.inputScript, error)) {
            reportFailure(error);
            return 2;
        }
    }
    if (!launch(application)) {
        return 1;
    }
    hostkit::RunLoop& loop = hostkit::RunLoop::main();
    while (!_screenshotFailed && !_touchFailed && (_options.frames < 0 || _framesShown < _options.frames)) {
        addTouchMarkerOnce();
        deliverScriptedTouches();
        if (_touchFailed) {
            break;
        }
        yieldWhileAwaiting();
        if (_surface != nullptr) {
            _surface->setFramesSeen(nextFrameSeen());
        }
        if (!loop.runOnce()) {
            break; // window closed, or the Director ended
        }
        if (_scriptEnded) {
            engine::log("savlen: the touch script ends the run after %d frames", _framesShown);
            break;
        }
    }
    // Still running: end the Director here, while its GL context exists.
    if (loop.hasDisplayLinks()) {
        engine::Director::getInstance()->purgeDirector();
    }
    if (_options.headless) {
        // The surface went with the Director: the driver's threads end before the process.
        hostkit::endHeadlessGL();
    }
    return !_touchFailed && screenshotsDelivered() && !scriptStillWaiting() ? 0 : 1;
}

bool AppController::scriptStillWaiting() const
{
    // The script ending the run, or failing, said so already.
    if (_touchFailed || _scriptEnded || _framesShown == 0) {
        return false;
    }
    const std::string waiting = _touchScript.awaitUnderWay(_framesShown - 1);
    if (waiting.empty()) {
        return false;
    }
    // The frames ran out first: what the script waited for never came.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", _touchScript.secondsAwaiting());
    reportFailure("the touch script's " + waiting + " was still waiting when the run ended after "
        + std::to_string(_framesShown) + " frames (it waited " + seconds + " s)");
    return true;
}

void AppController::yieldWhileAwaiting() const
{
    // Headless frames cost next to nothing: spinning through them while the script waits
    // for a server on this machine would take the server's time.
    if (_options.headless && !_touchScript.awaitUnderWay(_framesShown).empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool AppController::nextFrameSeen() const
{
    if (!_options.headless || !_scriptShots.empty()) {
        return true;
    }
    return std::any_of(_options.screenshots.begin(), _options.screenshots.end(),
        [this](const hostkit::CommandLine::Screenshot& shot) { return shot.frame == _framesShown; });
}

bool AppController::screenshotsDelivered() const
{
    if (_screenshotFailed) {
        return false; // already said why
    }
    bool delivered = true;
    std::vector<std::string> untaken = _touchScript.pendingShots();
    untaken.insert(untaken.begin(), _scriptShots.begin(), _scriptShots.end());
    for (const std::string& path : untaken) {
        reportFailure("the touch script's shot " + path + " was never taken: the run ended after "
            + std::to_string(_framesShown) + " frames");
        delivered = false;
    }
    for (const hostkit::CommandLine::Screenshot& shot : _options.screenshots) {
        if (_framesShown <= shot.frame) {
            reportFailure("the screenshot " + shot.path + " of frame " + std::to_string(shot.frame)
                + " was never taken: the run ended after " + std::to_string(_framesShown) + " frames");
            delivered = false;
        }
    }
    return delivered;
}

bool AppController::launch(engine::Application& application)
{
    if (const hostkit::StoreWrapper* wrapper = storeWrapper()) {
        wrapper->applicationDidFinishLaunching({{"application", this}});
    }
    // The audio device and its context come up on their own thread while the GL driver
    // loads; the first sound waits for them if it comes sooner.
    audio::SndAudioManager::initAsynchronously(audio::SndAudioManager::kDefaultMode);
    // So do the settings store and the font library (fontconfig reads its whole
    // configuration and caches): the game first uses them after the join below.
    hostkit::WorkAhead storeAndFonts([] {
        hostkit::KeyValueDefaults::standardDefaults();
        hostkit::FontFaces::shared();
    });
    // And the heap the first screens fill is faulted in.
    const std::unique_ptr<hostkit::WorkAhead> heapPages = hostkit::warmHeap(hostkit::kStartUpHeapBytes);
    hostkit::GLSurfaceConfig config; // the fixed 850 x 510 window
    std::unique_ptr<hostkit::GLSurface> surface =
        _options.headless ? hostkit::createHeadlessSurface(config) : hostkit::createWindowSurface(config);
    if (!surface) {
        reportFailure("no OpenGL ES 2 surface, cannot start");
        return false;
    }
    if (_options.headless) {
        // Every frame one exact step of time: runs are reproducible. It starts at the
        // wall clock's time, so the game's device clock (read from it) shows today.
        const auto wall = std::chrono::system_clock::now().time_since_epoch();
        _virtualClock.advance(std::chrono::duration_cast<std::chrono::microseconds>(wall).count());
        hostkit::RunLoop::main().setClock(&_virtualClock);
    }
    storeAndFonts.join();
    if (heapPages) {
        heapPages->join();
    }
    _surface = surface.get();
    surface->setLifecycleHandler(this);
    surface->setPresentObserver([this](const hostkit::GLSurface& shown) { onFramePresented(shown); });

    std::unique_ptr<engine::EngEAGLView> platformView = engine::EngEAGLView::viewWithSurface(std::move(surface),
        engine::EngEAGLView::kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES, false, false, 0);
    if (!platformView) {
        return false;
    }
    _viewController = std::make_unique<RootViewController>(platformView.get());
    engine::Director* director = engine::Director::getInstance();
    director->setClock(&_hostClock);
    director->setOpenGLView(engine::GLView::createWithEAGLView(std::move(platformView)));
    SDKUtil::initUtil(_viewController.get());

    _application = &application;
    application.setFrameDriver(engine::EngDirectorCaller::sharedDirectorCaller());
    if (application.run() != 0) {
        reportFailure("the application did not launch");
        engine::Director::getInstance()->purgeDirector();
        return false;
    }
    return true;
}

void AppController::onFramePresented(const hostkit::GLSurface& surface)
{
    for (const hostkit::CommandLine::Screenshot& shot : _options.screenshots) {
        if (shot.frame == _framesShown && !_screenshotFailed && !writeScreenshot(surface, shot.path)) {
            _screenshotFailed = true;
        }
    }
    for (const std::string& path : _scriptShots) {
        if (!_screenshotFailed && !writeScreenshot(surface, path)) {
            _screenshotFailed = true;
        }
    }
    _scriptShots.clear();
    ++_framesShown;
}

bool AppController::writeScreenshot(const hostkit::GLSurface& surface, const std::string& path)
{
    // A window shows the frame opaque whatever alpha blending left behind; so does
    // the screenshot, or viewers would draw half-transparent areas over white.
    std::vector<uint8_t> pixels = surface.readPixels();
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    if (!hostkit::writePng(path, surface.width(), surface.height(), pixels)) {
        reportFailure("could not write the screenshot " + path);
        return false;
    }
    std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}

void AppController::deliverScriptedTouches()
{
    // Once the Director has ended, its view (and the surface with it) is gone.
    if (_touchScript.finished() || _surface == nullptr || !hostkit::RunLoop::main().hasDisplayLinks()) {
        return;
    }
    hostkit::TouchHandler* handler = _surface->touchHandler();
    if (handler == nullptr) {
        engine::log("savlen: the window has no touch handler; the touch script is ignored");
        _touchScript = hostkit::TouchScript();
        return;
    }
    hostkit::TouchScript::Placement placement = SceneTouchTargets::placement();
    placement.saveFrame = [this](const std::string& path) { _scriptShots.push_back(path); };
    placement.endRun = [this] { _scriptEnded = true; };
    if (hostkit::KeyboardHandler* keys = _surface->keyboardHandler()) {
        placement.typeText = [keys](const std::string& text) {
            if (text == "\b") {
                keys->deleteBackward();
            } else {
                keys->insertText(text.data(), text.size());
            }
        };
    }
    std::string error;
    if (!_touchScript.deliverDue(_framesShown, *handler, placement, error)) {
        reportFailure(error);
        _touchFailed = true;
    }
}

void AppController::addTouchMarkerOnce()
{
    if (!_options.showTouches || _touchMarkerAdded || !hostkit::RunLoop::main().hasDisplayLinks()) {
        return;
    }
    // The scene runs from the first frame on.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene != nullptr) {
        _touchMarkerAdded = TouchMarker::addTo(scene);
    }
}

bool AppController::handleOpenURL(const std::string& url)
{
    if (const hostkit::StoreWrapper* wrapper = storeWrapper()) {
        wrapper->handleOpenURL(url);
    }
    return true;
}

int AppController::supportedInterfaceOrientationsForWindow()
{
    if (const hostkit::StoreWrapper* wrapper = storeWrapper()) {
        wrapper->supportedInterfaceOrientations(this, _surface);
    }
    return RootViewController::kAllButUpsideDownMask;
}

void AppController::didEnterBackground()
{
    if (_application != nullptr) {
        _application->applicationDidEnterBackground();
    }
}

void AppController::willEnterForeground()
{
    if (_application != nullptr) {
        _application->applicationWillEnterForeground();
    }
}
