#pragma once

#include <cstdint>
#include <string>

#include "engine/core/EventTouch.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

class Touch;

// How the design area maps onto the frame.
enum class ResolutionPolicy {
    // Each axis scaled on its own to fill the frame.
    EXACT_FIT = 0,
    // One scale, the larger: the design area overflows the frame on one axis.
    NO_BORDER = 1,
    // One scale, the smaller: bars on one axis.
    SHOW_ALL = 2,
    // The height fits; the design width follows the frame.
    FIXED_HEIGHT = 3,
    // The width fits; the design height follows the frame.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// The platform-independent half of the GL view: maps the frame (pixels) onto the
// design resolution, turns design-unit rectangles into GL viewport and scissor calls,
// and turns platform touches into Touch objects dispatched as EventTouch through the
// Director's event dispatcher.
class GLViewProtocol {
public:
    // Simultaneous touches the view tracks; more are ignored.
    static constexpr int kMaxTouches = 5;

    GLViewProtocol();
    virtual ~GLViewProtocol();

    GLViewProtocol(const GLViewProtocol&) = delete;
    GLViewProtocol& operator=(const GLViewProtocol&) = delete;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // Opens or closes the platform keyboard.
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Sets the frame size and the design size to it; recomputes nothing.
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // Ignored when a side is 0. Recomputes scale and viewport and updates the Director.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    // Rectangles in design units.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // The same viewport grown by marginPixels whole pixels on every side: the rectangle's
    // own points land on the same pixels when the projection reaches past it by
    // marginInPoints of the rectangle's size. No margin while the design area leaves bars
    // of the frame uncovered.
    void setViewPortWithMargin(float x, float y, float w, float h, int marginPixels);
    Vec2 marginInPoints(float w, float h, int marginPixels) const;
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect();
    virtual void setViewName(const std::string& name) { _viewName = name; }
    const std::string& getViewName() const { return _viewName; }

    // Platform touches: `count` entries of ids and points in frame pixels, origin
    // top-left. Ids stay the same for one finger from its begin to its end.
    virtual void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]);

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Touch slots in use (bit i for slot i) and live platform touches; for tests and
    // the shell's clean-up.
    static unsigned int getTouchSlotMask();
    static size_t getLiveTouchCount();
    // Releases every held touch without dispatching anything (a fresh process state).
    static void resetTouches();

protected:
    void updateDesignResolutionSize();
    // Ends or cancels the touches of the entries.
    void handleTouchesOfEndOrCancel(EventTouch::Phase phase, int count, const intptr_t ids[], const float xs[],
        const float ys[]);
    Vec2 toDesignPoint(float x, float y) const;
    // marginPixels, or 0 when the viewport leaves part of the frame uncovered.
    int usableMargin(int marginPixels) const;

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace engine
