/*
 * Runs the frame loop and holds what a frame needs: scheduler, event dispatcher, matrix stacks,
 * renderer and scene stack. mainLoop either purges the Director or calls drawScene, which measures
 * the time step, updates the scheduler, switches to a waiting scene, lets the running scene visit
 * the renderer, renders and swaps buffers. Scene calls such as pushScene just store the next
 * scene; the switch itself waits for a drawn frame. Teardown starts in destroyInstance or
 * purgeDirector, and the destructor copes with members that either has already let go.
 */
#include "engine/director/Director.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Configuration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/Log.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StatsImage.h"
#include "engine/core/Vec4.h"
#include "engine/director/Console.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramStateCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ImmediateDraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/LabelAtlas.h"

namespace engine {

namespace {

constexpr size_t kSceneStackReserve = 15;

// An enum class can carry a value outside its names through a cast, so the range is tested on the
// number. getMatrix needs this because it must return some matrix even for an unknown type.
bool isKnownStack(Director::MatrixStackType type)
{
    const int value = static_cast<int>(type);
    return value >= 0 && value <= 2;
}

// Pixels a 2D frame's viewport reaches past each edge of the window. llvmpipe clips
// triangles against the viewport, and one clipped triangle takes the whole draw off its
// fast path; with the margin, quads hanging over an edge are never clipped, and the
// window still shows exactly what it would without.
constexpr int kViewportMarginPixels = 512;

// The pause interval: four frames a second.
constexpr double kPausedAnimationInterval = 0.25;

// The statistics digit strip: cells of 12 x 32 pixels from "." on.
const char* const kStatsImageKey = "/eng_fps_images";
constexpr int kStatsCellWidth = 12;
constexpr int kStatsCellHeight = 32;
// Cells follow the character codes from here: '.' is 46, '/' 47 and '0' 48, so the digit 0 sits in
// the third cell.
constexpr char kStatsFirstChar = '.';
// Points between the stacked labels at content scale factor 1.
constexpr float kStatsLineSpacing = 22.0f;
// Set when the strip could not be made, so a frame does not try (and log) again.
bool s_statsStripFailed = false;

} // namespace

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";

// Also the mark by which a running frame learns that its Director was destroyed: drawScene
// compares it with this.
Director* Director::s_sharedDirector = nullptr;

// The pointer is set before init runs, so code reached from init that asks for the instance gets
// this one instead of starting a second.
Director* Director::getInstance()
{
    if (s_sharedDirector == nullptr) {
        s_sharedDirector = new Director();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

// Tears down at once, unlike the purge that mainLoop performs at the start of a later pass. Scenes
// go first, while getInstance still returns this Director to their exit handlers.
void Director::destroyInstance()
{
    Director* director = s_sharedDirector;
    if (director == nullptr) {
        return;
    }
    director->releaseScenes();
    if (director->_scheduler != nullptr) {
        director->_scheduler->unscheduleAll();
    }
    // Nodes with running actions and the manager hold each other; let go of the nodes.
    if (director->_actionManager != nullptr) {
        director->_actionManager->removeAllActions();
    }
    if (director->_eventDispatcher != nullptr) {
        director->_eventDispatcher->setEnabled(false);
    }
    // Handed out no more, also while a running frame keeps it alive until it ends.
    s_sharedDirector = nullptr;
    // Drops the reference from creation. Called inside drawScene, this is not the last one, so the
    // destructor runs when the frame's own reference goes.
    director->release();
}

Director::Director() = default;

// Reached after purgeDirector or destroyInstance, so scenes, labels, view, renderer and texture
// cache may already be null. The scheduler outlives the action manager and the texture cache,
// which both depend on it.
Director::~Director()
{
    releaseStatsLabels();
    releaseScenes();
    // Calls queued for a frame that never comes: a node one of them holds holds this
    // scheduler in turn, and neither would ever be freed.
    if (_scheduler != nullptr) {
        _scheduler->dropQueuedFunctions();
    }
    releaseEvents();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
    if (_actionManager != nullptr) {
        if (_scheduler != nullptr) {
            // The scheduler was given this pointer in init and must forget it before the reference
            // is dropped.
            _scheduler->unscheduleUpdate(_actionManager);
        }
        _actionManager->release();
        _actionManager = nullptr;
    }
    // A successor made while this Director's last frame ran shares these singletons.
    const bool succeeded = s_sharedDirector != nullptr && s_sharedDirector != this;
    // The cache's collector lives in this Director's Scheduler.
    if (succeeded) {
        // Just forgets the pointer: destroying the cache here would take it from the successor,
        // whose init fetched the same instance.
        _textureCache = nullptr;
    } else {
        destroyTextureCache();
    }
    if (_scheduler != nullptr) {
        _scheduler->release();
        _scheduler = nullptr;
    }
    if (_openGLView != nullptr) {
        _openGLView->release();
        _openGLView = nullptr;
    }
    delete _renderer;
    _renderer = nullptr;
    if (_console != nullptr) {
        _console->release();
        _console = nullptr;
    }
    if (!succeeded) {
        Configuration::destroyInstance();
    }
    // True when purgeDirector dropped the last reference, as it leaves the static pointer set; the
    // next getInstance then makes a new Director.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
}

// The scheduler comes before the action manager and the texture cache, since both are attached to
// it here.
bool Director::init()
{
    // Configuration defaults: 60 frames a second, the 3D projection.
    _animationInterval = 1.0 / 60.0;
    _projection = Projection::DEFAULT;
    // Overwrites the two defaults above where the configuration holds usable values.
    readConfiguration();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.reserve(kSceneStackReserve);
    _purgeDirectorInNextLoop = false;
    _winSize = Size::ZERO;
    _contentScaleFactor = 1.0f;

    _scheduler = new Scheduler();
    // Actions run before every other per-frame update.
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, INT_MIN, false);
    _eventDispatcher = new EventDispatcher();
    createEvents();
    initMatrixStack();
    _textureCache = TextureCache::getInstance();
    _textureCache->setScheduler(_scheduler);
    _renderer = new Renderer();
    _console = new Console();
    Console::setLogTarget(_console);
    return true;
}

// A setting of 30 gives an interval of 1/30, about 0.033 seconds. Zero or a negative rate would
// make no valid interval, so the one from init stays. An unknown projection name also leaves the
// value from init, without a log line.
void Director::readConfiguration()
{
    Configuration* configuration = Configuration::getInstance();
    const int fps = configuration->getValue("engine.fps", Variant(60)).asInt();
    if (fps > 0) {
        _animationInterval = 1.0 / fps;
    } else {
        log("Director: engine.fps %d is not a frame rate; 60 is used", fps);
    }
    _oldAnimationInterval = _animationInterval;
    _displayStats = configuration->getValue("engine.display_fps", Variant(false)).asBool();
    const std::string projection = configuration->getValue("engine.gl.projection", Variant("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }
    readTextureConfiguration(*configuration);
}

// The format set here is Texture2D's global default, not a member of the Director, so it applies
// to textures made elsewhere too. An unknown name leaves that default as it was.
void Director::readTextureConfiguration(Configuration& configuration)
{
    const std::string format =
        configuration.getValue("engine.texture.pixel_format_for_png", Variant("rgba8888")).asString();
    if (format == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (format == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (format == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    } else {
        log("Director: engine.texture.pixel_format_for_png '%s' is not a known format; unchanged", format.c_str());
    }
    Texture2D::setPVRImagesHavePremultipliedAlpha(
        configuration.getValue("engine.texture.pvrv2_has_alpha_premultiplied", Variant(false)).asBool());
}

// The events are made once and dispatched again in later frames. Each carries this Director as its
// user data, so a listener can reach it without getInstance.
void Director::createEvents()
{
    _eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);
}

// Walks over the addresses of the members so that each can be set to null after its release; a
// second call finds nothing to do.
void Director::releaseEvents()
{
    for (EventCustom** event : {&_eventAfterDraw, &_eventAfterVisit, &_eventAfterUpdate, &_eventProjectionChanged}) {
        if (*event != nullptr) {
            (*event)->release();
            *event = nullptr;
        }
    }
}

// Each member is cleared before its scene is called or released, so a handler that comes back here
// finds null and cannot release the scene twice. The waiting scene gets no onExit or cleanup from
// here.
void Director::releaseScenes()
{
    if (_runningScene != nullptr) {
        Scene* scene = _runningScene;
        _runningScene = nullptr;
        if (scene->isRunning()) {
            scene->onExit();
        }
        scene->cleanup();
        scene->release();
    }
    if (_nextScene != nullptr) {
        Scene* scene = _nextScene;
        _nextScene = nullptr;
        scene->release();
    }
    _scenesStack.clear();
}

// Scenes

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::runWithScene: no scene given; nothing runs");
        return;
    }
    // A waiting scene counts as running: two calls before the first frame keep the first scene and
    // refuse the second.
    if (_runningScene != nullptr || _nextScene != nullptr) {
        log("Director::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    // This reference belongs to _nextScene. setNextScene hands it on to _runningScene without
    // another retain.
    scene->retain();
    _nextScene = scene;
    startAnimation();
}

void Director::pushScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::pushScene: no scene given");
        return;
    }
    // The covered scene will come back through popScene, so it gets onExit at the switch but keeps
    // its actions and schedules by skipping cleanup.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    assignRetained(_nextScene, scene);
}

// With the stack A, B a pop leaves A and makes it the next scene; with A alone the stack becomes
// empty and end() is called instead of a switch.
void Director::popScene()
{
    if (_scenesStack.empty()) {
        return;
    }
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
        return;
    }
    // The popped scene has left the stack, so the switch also cleans it up.
    _sendCleanupToScene = true;
    Scene* below = _scenesStack.back();
    assignRetained(_nextScene, below);
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::replaceScene: no scene given");
        return;
    }
    // With nothing running or waiting there is nothing to replace; runWithScene also starts the
    // animation, which the path below does not.
    if (_runningScene == nullptr && _nextScene == nullptr) {
        runWithScene(scene);
        return;
    }
    // The scene already waits. Going on would clean it up and release it as the dropped one just
    // before it is stored again.
    if (scene == _nextScene) {
        return;
    }
    if (_nextScene != nullptr) {
        // A scene that never got to run is dropped without a switch.
        Scene* dropped = _nextScene;
        _nextScene = nullptr;
        if (dropped->isRunning()) {
            dropped->onExit();
        }
        dropped->cleanup();
        dropped->release();
    }
    _sendCleanupToScene = true;
    if (_scenesStack.empty()) {
        _scenesStack.pushBack(scene);
    } else {
        // Swaps the top entry alone, so the scenes below stay for later pops: A, B replaced with C
        // becomes A, C.
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    }
    scene->retain();
    _nextScene = scene;
}

// Called from drawScene after the update and before the visit, so a scene is not switched while
// scheduled calls are running. The old scene has exited before the new one enters.
void Director::setNextScene()
{
    if (_nextScene == nullptr) {
        return;
    }
    Scene* previous = _runningScene;
    // Cleared before the exit calls, so no running scene is reported while neither scene is
    // active.
    _runningScene = nullptr;
    if (previous != nullptr) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (_sendCleanupToScene) {
            previous->cleanup();
        }
        previous->release();
    }
    // The reference held for the next scene passes to the running one.
    _runningScene = _nextScene;
    _nextScene = nullptr;
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
}

// Animation

void Director::setAnimationInterval(double interval)
{
    _animationInterval = interval;
    // A stopped Director just stores the value, and startAnimation hands it to the application
    // later. A running one is restarted to pass it on, which makes the next frame a zero step.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void Director::startAnimation()
{
    if (!readClock(_lastUpdate)) {
        log("Director: the clock cannot be read");
    }
    _invalid = false;
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    // The first frame has no earlier frame to measure from. Its step becomes zero, and drawScene
    // then returns before drawing, having just set _lastUpdate.
    _nextDeltaTimeZero = true;
}

// mainLoop stops drawing but still honours a requested purge, as it tests that flag first.
void Director::stopAnimation()
{
    _invalid = true;
}

// Sizes

void Director::setContentScaleFactor(float scaleFactor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives;
    // isfinite then stops infinity. The factor is a divisor in createStatsLabel, so it must stay
    // above zero.
    if (!(scaleFactor > 0.0f) || !std::isfinite(scaleFactor)) {
        log("Director: content scale factor %f refused; it stays %f", static_cast<double>(scaleFactor),
            static_cast<double>(_contentScaleFactor));
        return;
    }
    _contentScaleFactor = scaleFactor;
}

// A 480 x 320 window size at factor 2 gives 960 x 640.
Size Director::getWinSizeInPixels() const
{
    return Size(_winSize.width * _contentScaleFactor, _winSize.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    return _openGLView != nullptr ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView != nullptr ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

// Matrix stacks

std::vector<Mat4>* Director::stackFor(MatrixStackType type)
{
    switch (type) {
    case MatrixStackType::MATRIX_STACK_MODELVIEW:
        return &_modelViewMatrixStack;
    case MatrixStackType::MATRIX_STACK_PROJECTION:
        return &_projectionMatrixStack;
    case MatrixStackType::MATRIX_STACK_TEXTURE:
        return &_textureMatrixStack;
    }
    // Reached for a value outside the enum. Callers test for null, except getMatrix, which checks
    // the type beforehand.
    return nullptr;
}

const std::vector<Mat4>* Director::stackFor(MatrixStackType type) const
{
    // The cast lets both overloads share one switch; the call just picks a member's address and
    // changes nothing.
    return const_cast<Director*>(this)->stackFor(type);
}

void Director::pushMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack == nullptr) {
        return;
    }
    // The copy on top takes later loads and multiplications, so popMatrix brings back the matrix
    // as it was at the push.
    const Mat4 top = stack->back();
    stack->push_back(top);
}

void Director::popMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack == nullptr) {
        return;
    }
    // The bottom matrix is kept, because the other methods call back() without testing for an
    // empty stack.
    if (stack->size() <= 1) {
        log("Director::popMatrix: pop without a push on matrix stack %d; ignored", static_cast<int>(type));
        return;
    }
    stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack != nullptr) {
        stack->back() = Mat4::IDENTITY;
    }
}

void Director::loadMatrix(MatrixStackType type, const Mat4& matrix)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack != nullptr) {
        stack->back() = matrix;
    }
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& matrix)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack != nullptr) {
        stack->back().multiply(matrix);
    }
}

Mat4 Director::getMatrix(MatrixStackType type) const
{
    // An unknown type reads the model-view stack, since returning by value leaves no way to report
    // null.
    const std::vector<Mat4>* stack = isKnownStack(type) ? stackFor(type) : &_modelViewMatrixStack;
    return stack->back();
}

size_t Director::getMatrixStackDepth(MatrixStackType type) const
{
    const std::vector<Mat4>* stack = stackFor(type);
    return stack == nullptr ? 0 : stack->size();
}

// Leaves one identity matrix per stack, the entry that popMatrix refuses to remove. Pushes still
// open are forgotten.
void Director::initMatrixStack()
{
    for (std::vector<Mat4>* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        stack->clear();
        stack->push_back(Mat4::IDENTITY);
    }
}

void Director::resetMatrixStack()
{
    initMatrixStack();
}

// Projection

void Director::setProjection(Projection projection)
{
    const float width = _winSize.width;
    const float height = _winSize.height;
    // The wider viewport goes with the 2D projection alone; convertToGL must use the same margin
    // for the same projection.
    const int marginPixels = projection == Projection::_2D ? kViewportMarginPixels : 0;
    Vec2 margin;
    if (_openGLView != nullptr) {
        _openGLView->setViewPortWithMargin(0.0f, 0.0f, width, height, marginPixels);
        margin = _openGLView->marginInPoints(width, height, marginPixels);
    }
    switch (projection) {
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 perspective;
        // Height may still be zero before a view is set, so the aspect ratio falls back to 1
        // instead of dividing by it. The far plane lies half a window height behind z = 0: for a
        // height of 640 the eye is at about 553 and the far plane at about 873.
        Mat4::createPerspective(60.0f, height > 0.0f ? width / height : 1.0f, 10.0f, zeye + height / 2.0f,
            &perspective);
        Mat4 lookAt;
        Mat4::createLookAt(width / 2.0f, height / 2.0f, zeye, width / 2.0f, height / 2.0f, 0.0f, 0.0f, 1.0f, 0.0f,
            &lookAt);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, perspective);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, lookAt);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_2D: {
        Mat4 orthographic;
        // The bounds grow by the same margin as the viewport, so the scale in the window is
        // unchanged. With one pixel per point, a width of 960 spans -512 to 1472, which is 1984
        // points over 1984 pixels.
        Mat4::createOrthographic(-margin.x, width + margin.x, -margin.y, height + margin.y, -1024.0f, 1024.0f,
            &orthographic);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, orthographic);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        break;
    }
    // The matrices stay as they are, for the application to load; the event below tells it when.
    case Projection::CUSTOM:
        break;
    }
    // Stored before the event goes out, so a listener that asks for the projection gets the new
    // one.
    _projection = projection;
    GL::setProjectionMatrixDirty();
    if (_eventDispatcher != nullptr && _eventProjectionChanged != nullptr) {
        _eventDispatcher->dispatchEvent(_eventProjectionChanged);
    }
}

// The divisor is close to 2 * tan(30 degrees), about 1.1547, so with the 60 degree view the plane
// z = 0 just about fills the window. For a height of 640 the eye is at 553.3, and half the visible
// height there is about 319.5.
float Director::getZEye() const
{
    return _winSize.height / 1.1566f;
}

Mat4 Director::getProjectionModelViewMatrix() const
{
    return _projectionMatrixStack.back() * _modelViewMatrixStack.back();
}

// Turns a window point with y running down into the space of the current model-view matrix. The
// point is mapped to clip coordinates, sent through the inverse of projection times model-view,
// and divided by w.
Vec2 Director::convertToGL(const Vec2& point) const
{
    const Size& design = _winSize;
    // Without a usable projection the flip of the y axis is the best answer.
    const Vec2 flipped(point.x, design.height - point.y);
    if (!(design.width > 0.0f) || !(design.height > 0.0f)) {
        return flipped;
    }
    const Mat4 transform = getProjectionModelViewMatrix();
    Mat4 inverse = transform;
    // inverse() works in place and fails on a singular matrix. The second test guards the division
    // by m[15] just below.
    if (!inverse.inverse() || transform.m[15] == 0.0f) {
        return flipped;
    }
    // The clip depth of the origin of the current space. The 3D camera looks straight at the plane
    // z = 0, so other points of that plane share this depth.
    const float zClip = transform.m[14] / transform.m[15];
    // The viewport reaches past the window by the 2D margin.
    const Vec2 margin = _projection == Projection::_2D && _openGLView != nullptr
        ? _openGLView->marginInPoints(design.width, design.height, kViewportMarginPixels)
        : Vec2::ZERO;
    const float spanX = design.width + 2.0f * margin.x;
    const float spanY = design.height + 2.0f * margin.y;
    // With a width of 960 and no margin, x = 480 gives 0, the centre. With a margin of 512 points,
    // x = 0 gives 1024 / 1984 - 1, about -0.484: the window's left edge lies inside the viewport.
    Vec4 clip(2.0f * (point.x + margin.x) / spanX - 1.0f, 1.0f - 2.0f * (point.y + margin.y) / spanY, zClip, 1.0f);
    inverse.transformVector(&clip);
    // Negated so that a NaN w also ends in the plain flip instead of reaching the division.
    if (!(std::fabs(clip.w) > FLT_EPSILON)) {
        return flipped;
    }
    return Vec2(clip.x / clip.w, clip.y / clip.w);
}

// Frame loop

bool Director::readClock(TimeValue& out)
{
    return _clock->now(out);
}

void Director::setClock(Clock* clock)
{
    // Null goes back to the built-in clock. The pointer is not owned, so a clock given here must
    // outlive its use.
    _clock = clock != nullptr ? clock : &_systemClock;
}

// The purge is tested before _invalid, so a stopped Director can still be purged.
void Director::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector(); // deletes this Director: nothing of it may be touched after
        return;
    }
    if (_invalid) {
        return;
    }
    drawScene();
    // Autoreleased objects last until here. The line touches no member, because drawScene may have
    // released the last reference to this Director.
    ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// Seconds and microseconds are subtracted apart, and a negative microsecond part evens out: from
// 10 s 900000 to 11 s 100000 is 1 - 0.8 = 0.2 seconds.
void Director::calculateDeltaTime()
{
    TimeValue now;
    if (!readClock(now)) {
        // _lastUpdate is left alone, so the next successful reading also covers the time missed
        // here.
        _deltaTime = 0.0f;
        return;
    }
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
        _deltaTime = 0.0f;
    } else {
        // Not clamped: a long stall gives one long step.
        _deltaTime = static_cast<float>(now.seconds - _lastUpdate.seconds)
            + static_cast<float>(now.microseconds - _lastUpdate.microseconds) / 1000000.0f;
        // A clock that was set back would give a negative step; zero makes drawScene skip the
        // frame instead.
        if (_deltaTime < 0.0f) {
            _deltaTime = 0.0f;
        }
    }
    _lastUpdate = now;
}

void Director::drawScene()
{
    // Game code inside the frame may destroy this Director (destroyInstance): it goes when
    // the frame ends, and the frame ends at the first check after that.
    retain();
    // Releases on each way out of the function. After its destructor this Director may be gone.
    struct FrameRelease {
        Ref* self;
        ~FrameRelease() { self->release(); }
    } frameRelease{this};
    // Also true when game code has already made a successor, since the static pointer then names
    // another object.
    auto destroyed = [this] { return s_sharedDirector != this; };

    calculateDeltaTime();
    // A zero step means the first frame after a start or a clock that failed or went back. The
    // whole frame is skipped, including event polling and the buffer swap.
    if (_deltaTime < FLT_EPSILON) {
        return;
    }
    if (_openGLView != nullptr) {
        _openGLView->pollEvents();
    }
    // While paused, updates and their event stop but the scene is still drawn. The second test is
    // needed because event polling may run code that destroys this Director.
    if (!_paused && !destroyed()) {
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }
    if (destroyed()) {
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (_nextScene != nullptr) {
        setNextScene();
    }
    pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    if (_runningScene != nullptr) {
        _runningScene->visit(_renderer, Mat4::IDENTITY, 0);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
        if (destroyed()) {
            // Undoes the push above, keeping the stack balanced on this early return too.
            popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
            return;
        }
    }
    if (_displayStats) {
        showStats();
    }
    // The visits above gathered the work; the drawing happens here.
    _renderer->render();
    // Sent before the swap, while the finished frame is still in the back buffer for listeners to
    // read.
    _eventDispatcher->dispatchEvent(_eventAfterDraw);
    popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    ++_totalFrames;
    if (_openGLView != nullptr) {
        _openGLView->swapBuffers();
    }
    if (_displayStats) {
        calculateMPF();
    }
}

// Called when a view is set with statistics on, and otherwise from the first frame that shows
// them. If labels exist, they and the cached strip are dropped first, so the strip is uploaded
// again for the new view.
void Director::createStatsLabel()
{
    if (_textureCache == nullptr) {
        return;
    }
    if (_FPSLabel != nullptr) {
        releaseStatsLabels();
        _textureCache->removeTextureForKey(kStatsImageKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // The strip's pixels are in 16 bits, as every label of it shows.
    const Texture2D::PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The default format is global, so both the failure path and the normal path put the previous
    // one back.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new Image();
    const bool decoded = image->initWithImageData(kStatsImagePng, static_cast<ssize_t>(kStatsImagePngSize));
    Texture2D* texture = decoded ? _textureCache->addImage(image, kStatsImageKey) : nullptr;
    image->release();
    if (texture == nullptr) {
        Texture2D::setDefaultAlphaPixelFormat(previousFormat);
        s_statsStripFailed = true;
        log("Director: the statistics digit strip cannot be %s; no statistics shown", decoded ? "uploaded" : "decoded");
        return;
    }
    // Undoes the content scale factor for the labels, which ignore it: at factor 2 they are drawn
    // at half scale.
    const float scale = 1.0f / _contentScaleFactor;
    const auto makeLabel = [texture, scale](const char* text) {
        LabelAtlas* label = LabelAtlas::create();
        // The labels are kept across frames, so each needs a reference of its own;
        // releaseStatsLabels gives it back.
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(text, texture, kStatsCellWidth, kStatsCellHeight, kStatsFirstChar);
        label->setScale(scale);
        return label;
    };
    s_statsStripFailed = false;
    _FPSLabel = makeLabel("00.0");
    _drawnBatchesLabel = makeLabel("000");
    _drawnVerticesLabel = makeLabel("00000");
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);

    // Cut to whole points: factor 1 gives 22, and factor 1.5 gives 14 from 14.67. The vertex label
    // then sits 28 above the origin, the batch label 14, and the frame rate label on it.
    const float spacing = static_cast<float>(static_cast<int>(kStatsLineSpacing / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(Vec2(0.0f, spacing * 2.0f) + origin);
    _drawnBatchesLabel->setPosition(Vec2(0.0f, spacing) + origin);
    _FPSLabel->setPosition(origin);
}

void Director::releaseStatsLabels()
{
    for (LabelAtlas** label : {&_FPSLabel, &_drawnBatchesLabel, &_drawnVerticesLabel}) {
        if (*label != nullptr) {
            (*label)->release();
            *label = nullptr;
        }
    }
}

// Averages the frame rate over a little more than a tenth of a second so that the text stays
// readable. Frames of 0.03 s reach 0.12 after four, giving 4 / 0.12, or 33.3.
void Director::showStats()
{
    ++_frames;
    _accumDt += _deltaTime;
    if (_displayStats && _FPSLabel == nullptr && !s_statsStripFailed && _openGLView != nullptr) {
        createStatsLabel();
    }
    if (!_displayStats || _FPSLabel == nullptr || _drawnBatchesLabel == nullptr || _drawnVerticesLabel == nullptr) {
        return;
    }
    char text[64];
    if (_accumDt > 0.1f) {
        _frameRate = static_cast<float>(_frames) / _accumDt;
        _frames = 0;
        _accumDt = 0.0f;
        std::snprintf(text, sizeof(text), "%.1f / %.3f", static_cast<double>(_frameRate),
            static_cast<double>(_secondsPerFrame));
        _FPSLabel->setString(text);
    }
    // The counts of the previous render: this frame's render has not run yet.
    const uint64_t drawCalls = _renderer->getDrawnBatches();
    // The text is set just when the count changed, which spares rebuilding the label in the other
    // frames.
    if (drawCalls != _statsDrawCalls) {
        _statsDrawCalls = drawCalls;
        std::snprintf(text, sizeof(text), "GL calls:%6lu", static_cast<unsigned long>(drawCalls));
        _drawnBatchesLabel->setString(text);
    }
    const uint64_t vertices = _renderer->getDrawnVertices();
    if (vertices != _statsVertices) {
        _statsVertices = vertices;
        std::snprintf(text, sizeof(text), "GL verts:%6lu", static_cast<unsigned long>(vertices));
        _drawnVerticesLabel->setString(text);
    }
    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

// _lastUpdate was set when this frame began, so the difference is the time spent in the frame,
// buffer swap included. showStats shows it in a later frame.
void Director::calculateMPF()
{
    TimeValue now;
    if (!readClock(now)) {
        return;
    }
    _secondsPerFrame = static_cast<float>(now.seconds - _lastUpdate.seconds)
        + static_cast<float>(now.microseconds - _lastUpdate.microseconds) / 1000000.0f;
}

void Director::pause()
{
    // A second pause must not get past here, or it would save the slow pause interval as the one
    // to restore.
    if (_paused) {
        return;
    }
    // Saved before the next call overwrites it. An interval set while paused lasts until resume
    // puts this one back.
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume()
{
    if (!_paused) {
        return;
    }
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    // setAnimationInterval sets this flag just for a running Director; setting it here covers a
    // stopped one too.
    _nextDeltaTimeZero = true;
}

// GL view

void Director::setOpenGLView(GLView* view)
{
    if (view == _openGLView) {
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();
    assignRetained(_openGLView, view);
    if (view == nullptr) {
        return;
    }
    // The size must be known before setGLDefaultValues, which builds the projection from it.
    _winSize = view->getDesignResolutionSize();
    // With statistics off the digit strip is not uploaded: the first frame that shows
    // them makes it.
    if (_displayStats) {
        createStatsLabel();
    }
    setGLDefaultValues();
    _renderer->initGLView();
    // Turns events back on, as destroyInstance and purgeDirector turn them off.
    _eventDispatcher->setEnabled(true);
}

void Director::setGLDefaultValues()
{
    // Expects colours already multiplied by their alpha, so the source is added unscaled. With the
    // depth test off, what is drawn later covers what was drawn before.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(_projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// Purge

void Director::purgeCaches()
{
    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    ImmediateDraw::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GL::invalidateStateCache();
    // The texture cache goes last, after the font, sprite frame and animation caches that work
    // with its textures.
    destroyTextureCache();
}

void Director::destroyTextureCache()
{
    // The destructor calls this again after a purge; the null pointer keeps it from destroying the
    // shared cache a second time.
    if (_textureCache == nullptr) {
        return;
    }
    _textureCache = nullptr;
    TextureCache::destroyInstance(); // ends the loader first
}

// Called from mainLoop, between frames. Callbacks and events are shut off before the scenes go,
// and the labels and caches go while the view still exists.
void Director::purgeDirector()
{
    _scheduler->unscheduleAll();
    _eventDispatcher->setEnabled(false);
    releaseScenes();
    // Nodes kept outside the scene with running actions would hold the manager.
    if (_actionManager != nullptr) {
        _actionManager->removeAllActions();
    }
    stopAnimation();
    releaseStatsLabels();
    purgeCaches();
    // The renderer's GL buffers go while their context still exists.
    delete _renderer;
    _renderer = nullptr;
    if (_openGLView != nullptr) {
        GLView* view = _openGLView;
        // Cleared before end(), so code that runs during the shutdown finds no view. The local
        // pointer still holds the reference until the release.
        _openGLView = nullptr;
        view->end();
        view->release();
    }
    // Gives up the reference from creation, normally the last one. The destructor then clears the
    // static pointer.
    release();
}

} // namespace engine
