#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/SystemClock.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"

namespace engine {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class Configuration;

// The engine's central singleton and the top of its layers: owns the Scheduler, the
// action manager, the event dispatcher, the renderer, the texture cache and the debug
// console, holds the GL view, the running scene and the scene stack, runs the frame loop
// and keeps the matrix stacks and the projection that nodes and GL programs read while a
// frame is drawn. The layers below reach it only through getInstance().
class Director : public Ref {
public:
    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    enum class MatrixStackType {
        MATRIX_STACK_MODELVIEW = 0,
        MATRIX_STACK_PROJECTION = 1,
        MATRIX_STACK_TEXTURE = 2,
    };

    static const char* const EVENT_PROJECTION_CHANGED;
    static const char* const EVENT_AFTER_DRAW;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_AFTER_UPDATE;

    // Created and initialised on first use.
    static Director* getInstance();
    // Ends the running scene, releases the scenes and the owned objects and forgets the
    // singleton; the next getInstance builds a fresh Director. Tests start clean with it.
    // Called from inside a frame, the frame ends early and the Director goes after it.
    static void destroyInstance();

    ~Director() override;

    virtual bool init();

    // Owned objects.
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // Made with the Director, without GL; the GL view sets it up for drawing.
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    GLView* getOpenGLView() const { return _openGLView; }

    // Scenes. A scene given here becomes the running scene at setNextScene (the frame
    // loop calls it at the start of a drawn frame).
    Scene* getRunningScene() const { return _runningScene; }
    Scene* getNextScene() const { return _nextScene; }
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    // Back to the scene below; popping the last scene ends the Director.
    void popScene();
    void replaceScene(Scene* scene);
    // Exits (and, for a replaced or popped scene, cleans up) the running scene and enters
    // the next one.
    void setNextScene();
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    size_t getSceneStackSize() const { return _scenesStack.size(); }
    // Requests the purge at the next main-loop call.
    void end() { _purgeDirectorInNextLoop = true; }
    bool isPurgeRequested() const { return _purgeDirectorInNextLoop; }

    // Animation controls; the frame loop makes them drive the display link.
    double getAnimationInterval() const { return _animationInterval; }
    virtual void setAnimationInterval(double interval);
    // Restarts the frames: the next frame is skipped (delta time 0) and the interval
    // reaches the display link through the application.
    virtual void startAnimation();
    // The main loop returns at once until startAnimation.
    virtual void stopAnimation();
    bool isAnimationStopped() const { return _invalid; }

    // Frame loop. One call per display-link tick: purges when end() asked for it,
    // does nothing while the animation is stopped, else draws a frame (or skips it
    // when no time passed) and drains the release pool.
    virtual void mainLoop();
    // One frame: delta time, Scheduler step unless paused, scene switch, visit,
    // render, buffer swap.
    void drawScene();
    // Slows the display link to four calls a second and stops the Scheduler steps;
    // scenes are still drawn.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    float getDeltaTime() const { return _deltaTime; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    // Where the time comes from (not owned); null restores the system clock.
    void setClock(Clock* clock);
    // The time of that clock; false when it cannot be read.
    bool readClock(TimeValue& out);
    // Ends everything the Director owns and deletes it; the main loop calls it after
    // end(). The next getInstance builds a fresh Director.
    void purgeDirector();

    // The GL view (retained). Setting one gathers the GPU facts, takes its design size
    // as the window size, applies the GL defaults and enables the event dispatcher.
    void setOpenGLView(GLView* view);
    // Blending for premultiplied alpha, no depth test, the current projection, black
    // clear colour.
    void setGLDefaultValues();
    Console* getConsole() const { return _console; }

    // Statistics: three labels in the lower-left corner of the visible area with the
    // frames per second and seconds per frame, and the renderer's draw calls and
    // vertices of the previous frame. Counted and drawn while display statistics is on.
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    // The counts the labels show.
    uint64_t getStatsDrawCalls() const { return _statsDrawCalls; }
    uint64_t getStatsVertices() const { return _statsVertices; }
    // (Re)builds the three labels from the built-in digit strip, cached as the texture
    // "/eng_fps_images"; the GL view calls it when the design resolution changes.
    void createStatsLabel();
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }

    // Window size in design units (points). The GL view sets it whenever the design
    // resolution changes.
    const Size& getWinSize() const { return _winSize; }
    void setWinSize(const Size& size) { _winSize = size; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Pixels per point; anything but a positive number is refused (logged).
    void setContentScaleFactor(float scaleFactor);

    // Matrix stacks. An unknown type does nothing (getMatrix reads the model-view stack).
    // A stack never goes below one matrix: an unpaired pop is refused and logged.
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& matrix);
    void multiplyMatrix(MatrixStackType type, const Mat4& matrix);
    Mat4 getMatrix(MatrixStackType type) const;
    size_t getMatrixStackDepth(MatrixStackType type) const;
    // Each stack back to one identity matrix.
    void initMatrixStack();
    void resetMatrixStack();

    // Projection over the window size; dispatches EVENT_PROJECTION_CHANGED.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    float getZEye() const;
    Mat4 getProjectionModelViewMatrix() const;

    // A point in view coordinates (design units, origin top-left, y down) in GL
    // coordinates (origin bottom-left, y up), through the inverse projection.
    Vec2 convertToGL(const Vec2& point) const;

protected:
    Director();

private:
    void calculateDeltaTime();
    void showStats();
    void calculateMPF();
    void releaseStatsLabels();
    void readConfiguration();
    void readTextureConfiguration(Configuration& configuration);
    void destroyTextureCache();
    void purgeCaches();

    std::vector<Mat4>* stackFor(MatrixStackType type);
    const std::vector<Mat4>* stackFor(MatrixStackType type) const;
    void createEvents();
    void releaseEvents();
    void releaseScenes();

    static Director* s_sharedDirector;

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;

    bool _purgeDirectorInNextLoop = false;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;
    Renderer* _renderer = nullptr;

    double _animationInterval = 1.0 / 60.0;
    bool _invalid = false;

    // Both retained: a next scene popped off the stack before the frame that switches
    // to it must stay alive until then.
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    Projection _projection = Projection::DEFAULT;
    Size _winSize;
    float _contentScaleFactor = 1.0f;

    // Frame loop state.
    float _deltaTime = 0.0f;
    double _oldAnimationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    bool _paused = false;
    uint32_t _totalFrames = 0;
    uint32_t _frames = 0;
    float _secondsPerFrame = 0.0f;
    uint64_t _statsDrawCalls = 0;
    uint64_t _statsVertices = 0;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    TimeValue _lastUpdate;
    bool _nextDeltaTimeZero = false;
    Console* _console = nullptr;
    SystemClock _systemClock;
    Clock* _clock = &_systemClock;
};

} // namespace engine
