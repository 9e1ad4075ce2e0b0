/*
 * Runs the scene stack, the matrix stacks and the projection behind one shared object. Scene calls
 * do not switch at once: they change the stack and leave a retained scene in _nextScene, and
 * setNextScene later exits the old scene and enters the new one. The flag _sendCleanupToScene
 * carries over to that switch whether the old scene is finished with or will be returned to. The
 * projection is written into the matrix stacks, which convertToGL reads back to turn screen points
 * into world points. The matrix methods rely on init having put one matrix on each stack.
 */
#include "engine/core/Director.h"

#include <cfloat>
#include <cmath>

#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Vec4.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Capacity reserved up front to avoid early reallocations; it is not a limit on the depth.
constexpr size_t kSceneStackReserve = 15;

// Guards against integers cast to the enum, which need not name one of the three stacks.
bool isKnownStack(Director::MatrixStackType type)
{
    const int value = static_cast<int>(type);
    return value >= 0 && value <= 2;
}

} // namespace

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";

Director* Director::s_sharedDirector = nullptr;

Director* Director::getInstance()
{
    if (s_sharedDirector == nullptr) {
        // Assigned before init, so that a nested getInstance call during init returns this object
        // and does not recurse.
        s_sharedDirector = new Director();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

// Scenes go first, while the scheduler and dispatcher still exist for their exit and cleanup
// callbacks. The shared pointer is not cleared here but in the destructor, so it stays set for as
// long as someone else retains the Director.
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
    if (director->_eventDispatcher != nullptr) {
        director->_eventDispatcher->setEnabled(false);
    }
    director->release();
}

Director::Director() = default;

Director::~Director()
{
    // Finds nothing left to do after destroyInstance, but covers a Director released by another
    // route.
    releaseScenes();
    releaseEvents();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
    if (_scheduler != nullptr) {
        _scheduler->release();
        _scheduler = nullptr;
    }
    // Compared with this, so that destroying some other Director leaves the shared pointer alone.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
}

bool Director::init()
{
    // Configuration defaults: 60 frames a second, the 3D projection.
    _animationInterval = 1.0 / 60.0;
    _projection = Projection::DEFAULT;

    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.reserve(kSceneStackReserve);
    _purgeDirectorInNextLoop = false;
    _winSize = Size::ZERO;
    _contentScaleFactor = 1.0f;

    _scheduler = new Scheduler();
    // The action subsystem creates its manager here and schedules its update at the
    // lowest priority (INT_MIN), not paused.
    _eventDispatcher = new EventDispatcher();
    createEvents();
    initMatrixStack();
    return true;
}

// Each event is created once and kept for reuse. The user data is the Director itself, unretained,
// which lets a listener reach it from the event.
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

void Director::releaseEvents()
{
    // Loops over the addresses of the members, so that each one can be set to null after its
    // release.
    for (EventCustom** event : {&_eventAfterDraw, &_eventAfterVisit, &_eventAfterUpdate, &_eventProjectionChanged}) {
        if (*event != nullptr) {
            (*event)->release();
            *event = nullptr;
        }
    }
}

// Each pointer is cleared before the scene is called or released, so a callback that looks at the
// Director does not find a scene on its way out, and a second call does nothing. The pending scene
// is only released, with no exit or cleanup.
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
    // A pending scene counts as running here, so two calls in a row before the first switch keep
    // the first scene and log the second.
    if (_runningScene != nullptr || _nextScene != nullptr) {
        log("Director::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    // This reference belongs to _nextScene and is separate from the scene's place in the stack.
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
    // The covered scene stays in the stack and may be shown again by popScene, so it must exit
    // without cleanup.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    // Retained before the pending scene is released, since both may be the same object and the
    // release could otherwise destroy it.
    scene->retain();
    if (_nextScene != nullptr) {
        _nextScene->release();
    }
    _nextScene = scene;
}

// With A below B, popping B makes A the next scene and marks B for cleanup at the switch. Popping
// the last scene calls end instead, and popping an empty stack does nothing.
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
    _sendCleanupToScene = true;
    Scene* below = _scenesStack.back();
    // The pending slot takes its own reference, before the old one is dropped in case both are the
    // same scene.
    below->retain();
    if (_nextScene != nullptr) {
        _nextScene->release();
    }
    _nextScene = below;
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::replaceScene: no scene given");
        return;
    }
    // With nothing running or pending there is nothing to replace, so this becomes a first start,
    // which also starts the animation.
    if (_runningScene == nullptr && _nextScene == nullptr) {
        runWithScene(scene);
        return;
    }
    // Already pending: going on would clean up and release the very scene that is about to run.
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
        // Only the top entry changes, so the depth stays the same: A, B replaced with C gives A,
        // C, and popScene then returns to A.
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    }
    scene->retain();
    _nextScene = scene;
}

// Performs the pending switch. The old scene has exited and been released before the new one
// enters, and _runningScene is null while the old scene's callbacks run. Without a pending scene
// the call has no effect.
void Director::setNextScene()
{
    if (_nextScene == nullptr) {
        return;
    }
    Scene* previous = _runningScene;
    _runningScene = nullptr;
    if (previous != nullptr) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        // Set by popScene and replaceScene, cleared by runWithScene and pushScene; the latest of
        // those calls decides.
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
    // Restarts only a running animation, so changing the interval does not wake a stopped
    // Director.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void Director::startAnimation()
{
    _invalid = false;
}

void Director::stopAnimation()
{
    _invalid = true;
}

// Sizes

Size Director::getWinSizeInPixels() const
{
    // Window points times the scale: 480 x 320 at a factor of 2 gives 960 x 640 pixels.
    return Size(_winSize.width * _contentScaleFactor, _winSize.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    // The GL view answers once it exists; without one nothing is visible.
    return Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return Vec2::ZERO;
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
    // Reached only by a value cast from outside the enum; callers test for null.
    return nullptr;
}

const std::vector<Mat4>* Director::stackFor(MatrixStackType type) const
{
    return const_cast<Director*>(this)->stackFor(type);
}

// Duplicates the top, so later changes apply to the copy and popMatrix brings the earlier matrix
// back.
void Director::pushMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack == nullptr) {
        return;
    }
    const Mat4 top = stack->back();
    stack->push_back(top);
}

void Director::popMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack == nullptr) {
        return;
    }
    // The last matrix must stay, because the other methods call back() unchecked and that is
    // undefined on an empty vector.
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
    // A matrix has to be returned for any input, so an unknown type gets the top of the modelview
    // stack.
    const std::vector<Mat4>* stack = isKnownStack(type) ? stackFor(type) : &_modelViewMatrixStack;
    return stack->back();
}

size_t Director::getMatrixStackDepth(MatrixStackType type) const
{
    const std::vector<Mat4>* stack = stackFor(type);
    return stack == nullptr ? 0 : stack->size();
}

// Leaves each stack at depth 1 with the identity, dropping whatever was pushed before.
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
    switch (projection) {
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 perspective;
        // The aspect falls back to 1 for a zero height, which avoids a division by zero. For a
        // height of 640 the eye is about 553.4 away and the far plane lies at 553.4 + 320 = 873.4.
        Mat4::createPerspective(60.0f, height > 0.0f ? width / height : 1.0f, 10.0f, zeye + height / 2.0f,
            &perspective);
        Mat4 lookAt;
        Mat4::createLookAt(
            width / 2.0f, height / 2.0f, zeye, width / 2.0f, height / 2.0f, 0.0f, 0.0f, 1.0f, 0.0f, &lookAt);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, perspective);
        // The camera goes into the projection stack together with the perspective, so the
        // modelview stack can start from the identity.
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, lookAt);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_2D: {
        Mat4 orthographic;
        Mat4::createOrthographic(0.0f, width, 0.0f, height, -1024.0f, 1024.0f, &orthographic);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, orthographic);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        break;
    }
    // The matrices stay as they are; the caller supplies its own, and the event below is still
    // sent.
    case Projection::CUSTOM:
        break;
    }
    // Stored before the event goes out, so listeners already read the new value. The event is sent
    // even when the projection has not changed.
    _projection = projection;
    if (_eventDispatcher != nullptr && _eventProjectionChanged != nullptr) {
        _eventDispatcher->dispatchEvent(_eventProjectionChanged);
    }
}

// The eye distance grows in proportion to the window height: 640 / 1.1566 is about 553.4.
float Director::getZEye() const
{
    return _winSize.height / 1.1566f;
}

Mat4 Director::getProjectionModelViewMatrix() const
{
    return _projectionMatrixStack.back() * _modelViewMatrixStack.back();
}

// Undoes the projection for a point measured from the top left. In a 960 x 640 window, (480, 160)
// becomes x = 2 * 480 / 960 - 1 = 0 and y = 1 - 2 * 160 / 640 = 0.5, which the inverse matrix
// takes back to world space. The plain flip would give (480, 480).
Vec2 Director::convertToGL(const Vec2& point) const
{
    const Size& design = _winSize;
    // Without a usable projection the flip of the y axis is the best answer.
    const Vec2 flipped(point.x, design.height - point.y);
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes,
    // before the divisions below.
    if (!(design.width > 0.0f) || !(design.height > 0.0f)) {
        return flipped;
    }
    const Mat4 transform = getProjectionModelViewMatrix();
    Mat4 inverse = transform;
    // Tests m[15] as well, because the depth below is divided by it.
    if (!inverse.inverse() || transform.m[15] == 0.0f) {
        return flipped;
    }
    // The depth at which the world origin lands after projection; it stands in for the depth a 2D
    // point lacks.
    const float zClip = transform.m[14] / transform.m[15];
    Vec4 clip(2.0f * point.x / design.width - 1.0f, 1.0f - 2.0f * point.y / design.height, zClip, 1.0f);
    inverse.transformVector(&clip);
    // A perspective inverse yields a w other than 1, so the result must be divided by it; a w near
    // zero or NaN would make that meaningless.
    if (!(std::fabs(clip.w) > FLT_EPSILON)) {
        return flipped;
    }
    return Vec2(clip.x / clip.w, clip.y / clip.w);
}

} // namespace engine
