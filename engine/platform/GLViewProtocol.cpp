/*
 * Converts between frame pixels and design points, and turns platform touches into touch events.
 * updateDesignResolutionSize derives the scales and the viewport rectangle from frame size, design
 * size and policy; the viewport, scissor, visible-area and touch conversions build on them, so
 * frame and design size must be set first. Touches live in one process-wide table from begin to
 * end or cancel, where each platform id holds a slot and a Touch object.
 */
#include "engine/platform/GLViewProtocol.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/platform/GLView.h"

namespace engine {

namespace {

// One table for the whole process: the platform delivers every touch to one view.
struct TouchTable {
    // Bit n is set while touches[n] is in use, and slotOfId leads from the platform's id to n. The
    // three must change together.
    unsigned int slotMask = 0;
    Touch* touches[GLViewProtocol::kMaxTouches] = {};
    std::map<intptr_t, int> slotOfId;
};

TouchTable& touchTable()
{
    static TouchTable table;
    return table;
}

// Lowest free slot, or -1 when all are taken.
int takeFreeSlot()
{
    TouchTable& table = touchTable();
    // With mask binary 101, slot 1 is free and the mask becomes 111. The caller must fill the slot
    // it gets, since it counts as taken from here on.
    for (int slot = 0; slot < GLViewProtocol::kMaxTouches; ++slot) {
        const unsigned int bit = 1u << slot;
        if ((table.slotMask & bit) == 0) {
            table.slotMask |= bit;
            return slot;
        }
    }
    return -1;
}

void dispatchTouches(EventTouch::Phase phase, const std::vector<Touch*>& touches)
{
    // The event lives on the stack, so listeners must not keep a pointer to it after the dispatch.
    EventTouch event;
    event.setPhase(phase);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace

GLViewProtocol::GLViewProtocol() = default;

GLViewProtocol::~GLViewProtocol() = default;

// Resets the design size to the frame size as well, but leaves scales and viewport alone;
// setDesignResolutionSize has to follow to bring them in line.
void GLViewProtocol::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

// With NO_BORDER part of the design area lies outside the frame. A 1200 x 600 frame and an 800 x
// 600 design give scale 1.5, so 800 x 400 points are visible.
Size GLViewProtocol::getVisibleSize() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLViewProtocol::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // The overhang is cut evenly on both sides: in the 800 x 600 design with 800 x 400
        // visible, the origin is (0, 100).
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2.0f,
            (_designResolutionSize.height - _screenSize.height / _scaleY) / 2.0f);
    }
    return Vec2::ZERO;
}

Rect GLViewProtocol::getVisibleRect() const
{
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // A zero size would later be divided by, so the call is dropped and the old design size and
    // policy stay.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLViewProtocol::updateDesignResolutionSize()
{
    // Written as "not greater than zero" so that NaN is turned away too; it would slip through a
    // test for <= 0.
    if (!(_screenSize.width > 0.0f) || !(_screenSize.height > 0.0f) || !(_designResolutionSize.width > 0.0f)
        || !(_designResolutionSize.height > 0.0f)) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills the frame and lets one axis overflow.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The smaller scale fits the entire design in and leaves bars: 800 x 600 in a 1200 x 600
        // frame gets scale 1 and bars 200 pixels wide left and right.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // The width follows the frame's shape, rounded up so that no strip stays uncovered: a 480
        // x 320 design in a 1000 x 600 frame has scale 1.875, and 533.3 becomes 534 points.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }
    const float viewPortWidth = _designResolutionSize.width * _scaleX;
    const float viewPortHeight = _designResolutionSize.height * _scaleY;
    // Centres the design area. The origin turns negative when the area overflows: 900 pixels of
    // height in a 600-pixel frame start at -150.
    _viewPortRect.setRect((_screenSize.width - viewPortWidth) / 2.0f, (_screenSize.height - viewPortHeight) / 2.0f,
        viewPortWidth, viewPortHeight);

    // Only the Director's own view decides its window size; a view the Director gets
    // later hands its design size over in setOpenGLView.
    Director* director = Director::getInstance();
    const GLViewProtocol* directorView = director->getOpenGLView();
    if (directorView != this) {
        return;
    }
    director->setWinSize(_designResolutionSize);
    // The statistics' strip is made when they are first shown; made already, it follows the size.
    if (director->getFPSLabel() != nullptr) {
        director->createStatsLabel();
    }
    director->setGLDefaultValues();
}

// Maps points to pixels and shifts them by the design area's origin; the casts drop fractions,
// which marginInPoints has to repeat.
void GLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
        static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
        static_cast<GLsizei>(h * _scaleY));
}

int GLViewProtocol::usableMargin(int marginPixels) const
{
    // With bars around the design area (letterboxing), a margin would draw into them.
    // Half a pixel absorbs the rounding of a stretched design.
    constexpr float kSlack = 0.5f;
    const Rect& area = _viewPortRect;
    // All four edges are tested, so an overflowing area passes and one with bars on any side does
    // not. A negative margin counts as 0.
    const bool coversFrame = area.origin.x <= kSlack && area.origin.y <= kSlack
        && area.origin.x + area.size.width >= _screenSize.width - kSlack
        && area.origin.y + area.size.height >= _screenSize.height - kSlack;
    return coversFrame ? std::max(0, marginPixels) : 0;
}

void GLViewProtocol::setViewPortWithMargin(float x, float y, float w, float h, int marginPixels)
{
    const GLint margin = usableMargin(marginPixels);
    // The margin is added on each side: at scale 1, a 100 x 50 viewport at (0, 0) with margin 8
    // becomes 116 x 66 at (-8, -8).
    glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x) - margin,
        static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y) - margin,
        static_cast<GLsizei>(w * _scaleX) + 2 * margin, static_cast<GLsizei>(h * _scaleY) + 2 * margin);
}

Vec2 GLViewProtocol::marginInPoints(float w, float h, int marginPixels) const
{
    // Points per pixel as the viewport rounds them.
    const auto pixels = [](float points, float scale) { return static_cast<GLsizei>(points * scale); };
    // Dividing by the truncated pixel size, not by the scale, keeps content in place when the
    // projection grows with the viewport: 100 points at scale 1.5 are 150 pixels, so a margin of
    // 15 is 10 points.
    const GLsizei width = pixels(w, _scaleX);
    const GLsizei height = pixels(h, _scaleY);
    const int margin = usableMargin(marginPixels);
    if (margin <= 0 || width <= 0 || height <= 0) {
        return Vec2::ZERO;
    }
    return Vec2(static_cast<float>(margin) * w / static_cast<float>(width),
        static_cast<float>(margin) * h / static_cast<float>(height));
}

void GLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
        static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
        static_cast<GLsizei>(h * _scaleY));
}

bool GLViewProtocol::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

// Undoes the mapping of setScissorInPoints on the box GL holds; fractions cut off there do not
// come back.
Rect GLViewProtocol::getScissorRect()
{
    GLfloat box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
        box[2] / _scaleX, box[3] / _scaleY);
}

Vec2 GLViewProtocol::toDesignPoint(float x, float y) const
{
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

void GLViewProtocol::handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    TouchTable& table = touchTable();
    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        // An id that is already down keeps its Touch and slot; a second begin would otherwise
        // leave the first pair stranded.
        if (table.slotOfId.count(ids[i]) != 0) {
            continue;
        }
        const int slot = takeFreeSlot();
        if (slot < 0) {
            continue; // a sixth finger is ignored
        }
        Touch* touch = new Touch();
        // The table keeps the reference from new until the touch ends, is cancelled or is reset.
        table.touches[slot] = touch;
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        touch->setTouchPoint(slot, point.x, point.y);
        table.slotOfId[ids[i]] = slot;
        began.push_back(touch);
    }
    // All new touches of one call travel in one event; when none was accepted, no event is sent.
    if (!began.empty()) {
        dispatchTouches(EventTouch::Phase::BEGAN, began);
    }
}

void GLViewProtocol::handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    TouchTable& table = touchTable();
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        const auto found = table.slotOfId.find(ids[i]);
        // Ids without a slot, such as a finger ignored at its begin, are passed over.
        if (found == table.slotOfId.end()) {
            continue;
        }
        Touch* touch = table.touches[found->second];
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        touch->setTouchPoint(found->second, point.x, point.y);
        moved.push_back(touch);
    }
    if (!moved.empty()) {
        dispatchTouches(EventTouch::Phase::MOVED, moved);
    }
}

void GLViewProtocol::handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::Phase::ENDED, count, ids, xs, ys);
}

void GLViewProtocol::handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::Phase::CANCELLED, count, ids, xs, ys);
}

void GLViewProtocol::handleTouchesOfEndOrCancel(EventTouch::Phase phase, int count, const intptr_t ids[],
    const float xs[], const float ys[])
{
    TouchTable& table = touchTable();
    std::vector<Touch*> finished;
    for (int i = 0; i < count; ++i) {
        const auto found = table.slotOfId.find(ids[i]);
        if (found == table.slotOfId.end()) {
            continue;
        }
        // Copied because erasing the map entry below invalidates found.
        const int slot = found->second;
        Touch* touch = table.touches[slot];
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        touch->setTouchPoint(slot, point.x, point.y);
        finished.push_back(touch);
        // The slot is freed before the dispatch, so listeners see the mask and count without the
        // finished touches, and a new touch can take the slot.
        table.touches[slot] = nullptr;
        table.slotMask &= ~(1u << slot);
        table.slotOfId.erase(found);
    }
    if (finished.empty()) {
        return;
    }
    dispatchTouches(phase, finished);
    // Released only now, because the listeners were still using the Touch objects during the
    // dispatch.
    for (Touch* touch : finished) {
        touch->release();
    }
}

unsigned int GLViewProtocol::getTouchSlotMask()
{
    return touchTable().slotMask;
}

size_t GLViewProtocol::getLiveTouchCount()
{
    return touchTable().slotOfId.size();
}

// Drops the live touches without sending an end or cancel event. A later move or end for their ids
// finds no entry and is ignored.
void GLViewProtocol::resetTouches()
{
    TouchTable& table = touchTable();
    // Taken by reference, so that setting null clears the table's entry and not a copy.
    for (Touch*& touch : table.touches) {
        if (touch != nullptr) {
            touch->release();
            touch = nullptr;
        }
    }
    table.slotMask = 0;
    table.slotOfId.clear();
}

} // namespace engine
