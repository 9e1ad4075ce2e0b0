/*
 * Shows a movable window onto a larger inner container, which holds the children added through the
 * view and does the actual moving. Touches arrive directly or through interceptTouchEvent from
 * child widgets, pass the axis lock in checkScrollLock, and reach scrollChildren, which clamps
 * each offset and reports events before moveChildren applies it. A release starts either a bounce
 * back or an inertia throw; update advances both, so they run only while the view is scheduled.
 * The boundary fields set in onSizeChanged are shared by dragging, throwing and bouncing.
 * Initialisation must create the inner container before the forwarding methods are used.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Touch.h"

namespace engine {
namespace ui {

namespace {

// Constructed during static initialisation, so the name is paired with its creation function
// before main runs.
const ObjectFactory::TypeEntry s_registration("ScrollView", &ScrollView::createInstance);

constexpr int kInnerContainerZ = 1;
constexpr int kInnerContainerTag = 1;
// A bounce back into place takes this long, whatever the distance.
constexpr float kBounceTime = 0.2f;
// The fastest a release may throw the content, in points per second.
constexpr float kMaxInertiaSpeed = 1000.0f;
// A press shorter than about one frame throws nothing.
constexpr float kMinSlideTime = 0.016f;
// How far a drag must go along the view's axis before the view keeps it.
constexpr float kVerticalLockDistance = 20.0f;
constexpr float kHorizontalLockDistance = 10.0f;

// Unit directions in y-up coordinates, describing how the content moves. A finger moving up throws
// the content up and brings its lower part into view.
const Vec2 kUp(0.0f, 1.0f);
const Vec2 kDown(0.0f, -1.0f);
const Vec2 kLeft(-1.0f, 0.0f);
const Vec2 kRight(1.0f, 0.0f);

// The range test relies on NONE being the lowest enumerator and BOTH the highest. A direction
// added outside that span would be rejected by setDirection.
bool knownDirection(ScrollView::Direction direction)
{
    return direction >= ScrollView::Direction::NONE && direction <= ScrollView::Direction::BOTH;
}

} // namespace

ScrollView* ScrollView::create()
{
    return createAutoreleased<ScrollView>();
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

// Runs as part of Layout::init, because init uses _innerContainer straight after that call. The
// container goes in as a protected child: the overridden addChild forwards to the container, so
// using it here would try to add the container to itself.
void ScrollView::initRenderer()
{
    Layout::initRenderer();
    _innerContainer = Layout::create();
    addProtectedChild(_innerContainer, kInnerContainerZ, kInnerContainerTag);
}

bool ScrollView::init()
{
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    setClippingEnabled(true);
    // The container covers the whole content area, so it leaves touches to the view, which does
    // the scrolling.
    _innerContainer->setTouchEnabled(false);
    return true;
}

// Inertia, bouncing and the press timer all advance in update, so scheduling it here is what makes
// any motion after a release possible.
void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::update(float dt)
{
    // An event handler may take the view out of its tree.
    RefHold hold(this);
    // The throw goes before the bounce: when it ends beyond an edge, it sets _bouncing, and the
    // bounce takes its first step in the same frame.
    if (_autoScroll) {
        autoScrollChildren(dt);
    }
    if (_bouncing) {
        bounceChildren(dt);
    }
    if (_bePressed) {
        // Measures how long the press lasts; startInertiaScroll divides the drag distance by it.
        _slidTime += dt;
    }
}

// Children: the inner container's

void ScrollView::addChild(Node* child)
{
    // This and the other child methods act on the inner container, so added nodes scroll with it
    // and callers never meet the container among the children.
    _innerContainer->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    _innerContainer->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    _innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

Vector<Node*>& ScrollView::getChildren()
{
    return _innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    // The pointer's target is not const even inside a const method; the cast selects the const
    // overload.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

size_t ScrollView::getChildrenCount() const
{
    return _innerContainer->getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const
{
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer->getChildByName(name);
}

// The layout has to arrange the content, so the type is set on the inner container, not on the
// view. getLayoutType reads it from the same place.
void ScrollView::setLayoutType(Type type)
{
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer->getLayoutType();
}

// Size and position of the inner container

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    _topBoundary = height;
    _rightBoundary = width;
    // While bouncing is on, an edge of the content may be pulled a third of the way into the view.
    // For a height of 300 the top edge may come down to 200 and the bottom edge rise to 100.
    _bounceTopBoundary = height - height / 3.0f;
    _bounceBottomBoundary = height / 3.0f;
    _bounceLeftBoundary = width / 3.0f;
    _bounceRightBoundary = width - width / 3.0f;
    // The size can change before initRenderer has created the container; the limits are then
    // already stored.
    if (_innerContainer == nullptr) {
        return;
    }
    const Size& inner = _innerContainer->getContentSize();
    _innerContainer->setContentSize(Size(std::max(inner.width, width), std::max(inner.height, height)));
    // The top edges meet: the view shows the beginning of its content.
    _innerContainer->setPosition(Vec2(0.0f, height - _innerContainer->getContentSize().height));
}

// Sizes below the view's are raised to it, axis by axis, so the content can always cover the view.
// A changed size moves the container through scrollChildren, so the callback can receive SCROLLING
// and limit events from this call.
void ScrollView::setInnerContainerSize(const Size& size)
{
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    // A copy, because the size before the resize is still needed for the offsets below.
    const Size oldSize = _innerContainer->getContentSize();
    const Size fitted(std::max(size.width, width), std::max(size.height, height));
    if (fitted.equals(oldSize)) {
        return;
    }
    _innerContainer->setContentSize(fitted);
    const Size& newSize = _innerContainer->getContentSize();

    // Keep the part shown in place: the top edge, and the right edge while the right end shows.
    const float offsetY = oldSize.height - newSize.height;
    // The right boundary is read after the resize. With the anchor at the left, a view 100 wide
    // and a container at x -200 shrinking from 300 to 200, the right edge falls to 0, so the
    // offset of 100 brings it back to 100.
    const float offsetX = _innerContainer->getRightBoundary() <= width ? oldSize.width - newSize.width : 0.0f;
    switch (_direction) {
    case Direction::VERTICAL:
        scrollChildren(0.0f, offsetY);
        break;
    case Direction::HORIZONTAL:
        scrollChildren(offsetX, 0.0f);
        break;
    case Direction::BOTH:
        scrollChildren(offsetX, offsetY);
        break;
    case Direction::NONE:
        break;
    }

    // A smaller container may now leave a gap at an edge: close it.
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // The anchor share converts an edge into a position. With an anchor of 0.5, a container 300
    // wide in a view 100 wide has its left edge at 0 for x 150 and its right edge at 100 for x
    // -50. As the container is no smaller than the view, closing one gap does not open the
    // opposite one.
    if (_innerContainer->getLeftBoundary() > 0.0f) {
        _innerContainer->setPositionX(anchor.x * newSize.width);
    }
    if (_innerContainer->getRightBoundary() < width) {
        _innerContainer->setPositionX(width - (1.0f - anchor.x) * newSize.width);
    }
    if (_innerContainer->getBottomBoundary() > 0.0f) {
        _innerContainer->setPositionY(anchor.y * newSize.height);
    }
    if (_innerContainer->getTopBoundary() < height) {
        _innerContainer->setPositionY(height - (1.0f - anchor.y) * newSize.height);
    }
}

const Size& ScrollView::getInnerContainerSize() const
{
    return _innerContainer->getContentSize();
}

void ScrollView::setDirection(Direction direction)
{
    // Catches values cast from integers that name no enumerator; the switches on _direction have
    // no default branch for them.
    if (!knownDirection(direction)) {
        log("ScrollView %s: direction %d is unknown; the direction stays %d", getName().c_str(),
            static_cast<int>(direction), static_cast<int>(_direction));
        return;
    }
    if (direction == _direction) {
        return;
    }
    _direction = direction;
}

// Places the container at once, without events. On an axis that scrolls, a coordinate of zero or
// less is held at the far end of the content: with a view 100 high and content 300 high, y -500
// becomes -200. On the other axis the coordinate is used as given.
void ScrollView::jumpToDestination(const Vec2& destination)
{
    float x = destination.x;
    float y = destination.y;
    const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    const Size& inner = _innerContainer->getContentSize();
    if (vertical && y <= 0.0f) {
        y = std::max(y, _contentSize.height - inner.height);
    }
    if (horizontal && x <= 0.0f) {
        x = std::max(x, _contentSize.width - inner.width);
    }
    _innerContainer->setPosition(Vec2(x, y));
}

// Zero percent shows the top and 100 the bottom. With a view 100 high and content 300 high, range
// is -200, so 0 gives y -200, 50 gives -100 and 100 gives 0.
void ScrollView::jumpToPercentVertical(float percent)
{
    const float range = _contentSize.height - _innerContainer->getContentSize().height;
    jumpToDestination(Vec2(_innerContainer->getPositionX(), range + range * percent / -100.0f));
}

// Zero percent shows the left end and 100 the right. With a view 100 wide and content 300 wide,
// range is 200, so 25 gives x -50 and 100 gives -200.
void ScrollView::jumpToPercentHorizontal(float percent)
{
    const float range = _innerContainer->getContentSize().width - _contentSize.width;
    jumpToDestination(Vec2(range * percent / -100.0f, _innerContainer->getPositionY()));
}

// Scrolling

float ScrollView::clampVertical(float dy, bool towardsBottomLimit, bool towardsTopLimit, bool* free)
{
    const float bottomLimit = _bounceEnabled ? _bounceBottomBoundary : _bottomBoundary;
    const float topLimit = _bounceEnabled ? _bounceTopBoundary : _topBoundary;
    float allowed = dy;
    const float bottom = _innerContainer->getBottomBoundary();
    if (towardsBottomLimit && bottom + dy >= bottomLimit) {
        allowed = bottomLimit - bottom;
        fireEvent(EventType::SCROLL_TO_BOTTOM);
        *free = false;
    }
    const float top = _innerContainer->getTopBoundary();
    if (towardsTopLimit && top + dy <= topLimit) {
        allowed = topLimit - top;
        fireEvent(EventType::SCROLL_TO_TOP);
        *free = false;
    }
    return allowed;
}

// The horizontal counterpart: moving left is limited by the content's right edge, moving right by
// its left edge. With a view 300 wide and bouncing on, those limits are 200 and 100.
float ScrollView::clampHorizontal(float dx, bool towardsRightLimit, bool towardsLeftLimit, bool* free)
{
    const float rightLimit = _bounceEnabled ? _bounceRightBoundary : _rightBoundary;
    const float leftLimit = _bounceEnabled ? _bounceLeftBoundary : _leftBoundary;
    float allowed = dx;
    const float right = _innerContainer->getRightBoundary();
    if (towardsRightLimit && right + dx <= rightLimit) {
        allowed = rightLimit - right;
        fireEvent(EventType::SCROLL_TO_RIGHT);
        *free = false;
    }
    const float left = _innerContainer->getLeftBoundary();
    if (towardsLeftLimit && left + dx >= leftLimit) {
        allowed = leftLimit - left;
        fireEvent(EventType::SCROLL_TO_LEFT);
        *free = false;
    }
    return allowed;
}

// Returns false when a limit was reached, which autoScrollChildren takes as the end of a throw.
// Events fire before the container moves, so a handler still sees the old position.
bool ScrollView::scrollChildren(float dx, float dy)
{
    fireEvent(EventType::SCROLLING);
    bool free = true;
    switch (_direction) {
    case Direction::VERTICAL:
        moveChildren(0.0f, clampVertical(dy, true, true, &free));
        break;
    case Direction::HORIZONTAL:
        moveChildren(clampHorizontal(dx, true, true, &free), 0.0f);
        break;
    case Direction::BOTH: {
        // Only the limit the offset moves towards counts on each axis.
        const float allowedX = clampHorizontal(dx, dx < 0.0f, dx > 0.0f, &free);
        // Vertical movement is y-up, so a positive dy heads for the bottom limit. A zero offset
        // checks neither limit; otherwise a purely horizontal drag along the top edge would keep
        // reporting it.
        const float allowedY = clampVertical(dy, dy > 0.0f, dy < 0.0f, &free);
        moveChildren(allowedX, allowedY);
        break;
    }
    case Direction::NONE:
        break;
    }
    return free;
}

void ScrollView::moveChildren(float dx, float dy)
{
    _moveChildPoint = _innerContainer->getPosition() + Vec2(dx, dy);
    _innerContainer->setPosition(_moveChildPoint);
}

// Touches

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    // The base class goes first because its handling settles _hitted; a press that missed the view
    // must not stop a running scroll.
    const bool claimed = Layout::onTouchBegan(touch, event);
    if (_hitted) {
        handlePress(touch);
    }
    return claimed;
}

// Replaces the base handling, since a move must first be assigned to this view or to a surrounding
// one. Scrolling follows only when checkScrollLock keeps the drag here.
void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    setHighlighted(hitTest(_touchMovePosition));
    if (checkScrollLock(touch)) {
        fireTouchEvent(TouchEventType::MOVED);
        handleMove(touch);
        return;
    }
    // The drag belongs to the container around this view.
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    }
    fireTouchEvent(TouchEventType::MOVED);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    // The base class handles the touch first because handleRelease measures the throw up to
    // _touchEndPosition, which this class sets itself only in interceptTouchEvent.
    Layout::onTouchEnded(touch, event);
    handleRelease(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    // The widget's handling keeps where the finger was last: inertia measures the drag
    // up to there, not up to an earlier touch's end.
    Layout::onTouchCancelled(touch, event);
    handleRelease(touch);
}

// Receives touches that began on a child widget, so a drag starting on a button can still scroll
// the view. A move kept by this view stops here; presses, releases and moves it gives up travel on
// to the parent widget, which lets nested views prepare and finish their own scrolling.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_enabled || !_touchEnabled) {
        return;
    }
    // An event handler may take the view out of its tree.
    RefHold hold(this);
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        // The axis lock and the throw both measure from this point, and on this path the view's
        // own onTouchBegan does not record it.
        _touchBeganPosition = location;
        handlePress(touch);
        break;
    case TouchEventType::MOVED:
        if (checkScrollLock(touch)) {
            // Small movements neither scroll nor take the highlight from the child, so a slightly
            // unsteady tap remains a tap.
            if ((sender->getTouchBeganPosition() - location).getLength() > _childFocusCancelOffset) {
                // The child's release then reports CANCELED.
                sender->setHighlighted(false);
                _touchMovePosition = location;
                handleMove(touch);
            }
            return;
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        // Must be stored before handleRelease, which measures the throw from it.
        _touchEndPosition = location;
        handleRelease(touch);
        break;
    }
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(event, sender, touch);
    }
}

// Decides once per press whether a single-axis view keeps the drag; handlePress clears the
// decision. It returns true while undecided and also in the call that decides, so a lock takes
// effect from the next move. Views with BOTH or NONE keep every drag.
bool ScrollView::checkScrollLock(const Touch* touch)
{
    if (_direction != Direction::VERTICAL && _direction != Direction::HORIZONTAL) {
        return true;
    }
    if (_scrollLockState != ScrollLock::UNDECIDED) {
        return _scrollLockState == ScrollLock::SCROLLING;
    }
    const Vec2 delta = touch->getLocation() - _touchBeganPosition;
    const float alongX = std::fabs(delta.x);
    const float alongY = std::fabs(delta.y);
    if (_direction == Direction::VERTICAL) {
        // Distance along the axis is tested first and wins: a drag of 30 sideways and 25 upwards
        // commits a vertical view, since 25 exceeds 20. Only a drag still short of that can be
        // given up as sideways.
        if (alongY > kVerticalLockDistance) {
            _scrollLockState = ScrollLock::SCROLLING;
        } else if (alongX - alongY > _childFocusCancelOffset) {
            _scrollLockState = ScrollLock::LOCKED;
        }
        return true;
    }
    // Either way along the axis commits a horizontal view: a drag to the left (towards
    // the later levels of a map) must not freeze once it turns partly vertical.
    if (alongX > kHorizontalLockDistance) {
        _scrollLockState = ScrollLock::SCROLLING;
    } else if (alongY - alongX > _childFocusCancelOffset) {
        _scrollLockState = ScrollLock::LOCKED;
    }
    return true;
}

// Catches moving content under the finger: a throw or bounce halts where it is, and timing and
// axis lock start afresh.
void ScrollView::handlePress(Touch* /*touch*/)
{
    stopAutoScrollChildren();
    stopBounceChildren();
    _slidTime = 0.0f;
    _bePressed = true;
    _scrollLockState = ScrollLock::UNDECIDED;
}

void ScrollView::handleMove(Touch* touch)
{
    // The step since the previous touch event, so the content follows the finger one to one until
    // a limit clamps it.
    const Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    switch (_direction) {
    case Direction::VERTICAL:
        scrollChildren(0.0f, delta.y);
        break;
    case Direction::HORIZONTAL:
        scrollChildren(delta.x, 0.0f);
        break;
    case Direction::BOTH:
        scrollChildren(delta.x, delta.y);
        break;
    case Direction::NONE:
        break;
    }
}

void ScrollView::handleRelease(Touch* /*touch*/)
{
    // Runs while the measured press time is still intact; clearing _bePressed then stops update
    // from adding to it.
    startInertiaScroll();
    _bePressed = false;
}

// Inertia

void ScrollView::startInertiaScroll()
{
    // Content already pulled past an edge goes back instead of being thrown further.
    if (checkNeedBounce()) {
        return;
    }
    // The time check also keeps the division below away from zero.
    if (!_inertiaScrollEnabled || _slidTime <= kMinSlideTime) {
        return;
    }
    const Vec2 drag = _touchEndPosition - _touchBeganPosition;
    float distance = 0.0f;
    Vec2 direction;
    switch (_direction) {
    case Direction::VERTICAL:
        distance = drag.y;
        direction = distance < 0.0f ? kDown : kUp;
        break;
    case Direction::HORIZONTAL:
        distance = drag.x;
        direction = distance < 0.0f ? kLeft : kRight;
        break;
    case Direction::BOTH:
        distance = drag.getLength();
        direction = drag.getNormalized();
        break;
    case Direction::NONE:
        break;
    }
    // The speed is the average over the whole press: 120 points in 0.2 seconds give 600 points per
    // second, while 300 points in the same time would give 1500 and are capped at 1000. The sign
    // is dropped because direction already carries it.
    startAutoScroll(direction, std::min(std::fabs(distance) / _slidTime, kMaxInertiaSpeed));
    _slidTime = 0.0f;
}

void ScrollView::startAutoScroll(const Vec2& direction, float speed)
{
    _autoScrollAddUpTime = 0.0f;
    _autoScrollDir = direction;
    _autoScroll = true;
    _autoScrollOriginalSpeed = speed;
}

// Advances a throw by one frame and ends it when the speed runs out or a limit stops it. Both
// endings check for a bounce, as the throw may leave an edge inside the view.
void ScrollView::autoScrollChildren(float dt)
{
    const float before = _autoScrollAddUpTime;
    _autoScrollAddUpTime += dt;
    // Tests the speed at the end of this step, so the content never runs backwards; the last
    // partial step is dropped.
    if (_autoScrollOriginalSpeed + _autoScrollAcceleration * _autoScrollAddUpTime <= 0.0f) {
        stopAutoScrollChildren();
        checkNeedBounce();
        return;
    }
    // The exact distance of an even deceleration over this step.
    const float length =
        (_autoScrollOriginalSpeed + _autoScrollAcceleration * (2.0f * before + dt) * 0.5f) * dt;
    // The bracket above is the speed at the middle of the step. With a speed of 500, an
    // acceleration of -1000, 0.1 seconds elapsed and dt 0.1, it is 350, halfway between 400 and
    // 300, and the step is 35 points.
    if (!scrollChildren(length * _autoScrollDir.x, length * _autoScrollDir.y)) {
        stopAutoScrollChildren();
        checkNeedBounce();
    }
}

void ScrollView::stopAutoScrollChildren()
{
    _autoScroll = false;
    _autoScrollOriginalSpeed = 0.0f;
    _autoScrollAddUpTime = 0.0f;
}

// Bounce

void ScrollView::checkBounceBoundary()
{
    _bottomBounceNeeded = _innerContainer->getBottomBoundary() > _bottomBoundary;
    if (_bottomBounceNeeded) {
        fireEvent(EventType::SCROLL_TO_BOTTOM);
    }
    _topBounceNeeded = _innerContainer->getTopBoundary() < _topBoundary;
    if (_topBounceNeeded) {
        fireEvent(EventType::SCROLL_TO_TOP);
    }
    _rightBounceNeeded = _innerContainer->getRightBoundary() < _rightBoundary;
    if (_rightBounceNeeded) {
        fireEvent(EventType::SCROLL_TO_RIGHT);
    }
    _leftBounceNeeded = _innerContainer->getLeftBoundary() > _leftBoundary;
    if (_leftBounceNeeded) {
        fireEvent(EventType::SCROLL_TO_LEFT);
    }
}

// Sets up a bounce when an edge of the content lies inside the view and returns whether one was
// started. With bouncing off it returns false and leaves the flags alone.
bool ScrollView::checkNeedBounce()
{
    if (!_bounceEnabled) {
        return false;
    }
    checkBounceBoundary();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    const float left = _innerContainer->getLeftBoundary();
    const float right = _innerContainer->getRightBoundary();
    const float top = _innerContainer->getTopBoundary();
    const float bottom = _innerContainer->getBottomBoundary();
    // Where the nearest corner or edge of the content belongs, from where it is.
    Vec2 target;
    Vec2 from;
    // Corners are tested before single edges, so two gaps close together along a diagonal. If a
    // single edge came first, the other gap would stay open.
    if (_topBounceNeeded && _leftBounceNeeded) {
        target = Vec2(0.0f, height);
        from = Vec2(left, top);
    } else if (_topBounceNeeded && _rightBounceNeeded) {
        target = Vec2(width, height);
        from = Vec2(right, top);
    } else if (_bottomBounceNeeded && _leftBounceNeeded) {
        target = Vec2(0.0f, 0.0f);
        from = Vec2(left, bottom);
    } else if (_bottomBounceNeeded && _rightBounceNeeded) {
        target = Vec2(width, 0.0f);
        from = Vec2(right, bottom);
    } else if (_topBounceNeeded) {
        // For a single edge the other coordinate is equal in both points, so the path runs along
        // one axis only.
        target = Vec2(0.0f, height);
        from = Vec2(0.0f, top);
    } else if (_bottomBounceNeeded) {
        target = Vec2(0.0f, 0.0f);
        from = Vec2(0.0f, bottom);
    } else if (_leftBounceNeeded) {
        target = Vec2(0.0f, 0.0f);
        from = Vec2(left, 0.0f);
    } else if (_rightBounceNeeded) {
        target = Vec2(width, 0.0f);
        from = Vec2(right, 0.0f);
    } else {
        return false;
    }
    const Vec2 path = target - from;
    // Constant speed that covers the gap in the fixed time: with a view 200 high and the top edge
    // at 150, the path is 50 points up and the speed 250 points per second.
    _bounceOriginalSpeed = path.getLength() / kBounceTime;
    _bounceDir = path.getNormalized();
    _bouncing = true;
    return true;
}

void ScrollView::bounceChildren(float dt)
{
    // Without a speed no step could ever reach the border, so the bounce ends here.
    if (_bounceOriginalSpeed <= 0.0f) {
        stopBounceChildren();
        return;
    }
    const float length = dt * _bounceOriginalSpeed;
    if (!bounceScrollChildren(_bounceDir.x * length, _bounceDir.y * length)) {
        stopBounceChildren();
    }
}

// Moves the content one step and returns false once an edge reaches its border. The sign picks the
// edge: moving right closes a gap at the right, moving up one at the top. The last step is cut to
// the remaining gap, so a long frame cannot overshoot: with 25 points left, a step of 40 moves 25.
bool ScrollView::bounceScrollChildren(float dx, float dy)
{
    bool free = true;
    float allowedX = dx;
    float allowedY = dy;
    if (dx > 0.0f) {
        const float right = _innerContainer->getRightBoundary();
        if (right + dx >= _rightBoundary) {
            allowedX = _rightBoundary - right;
            fireEvent(EventType::BOUNCE_RIGHT);
            free = false;
        }
    } else if (dx < 0.0f) {
        const float left = _innerContainer->getLeftBoundary();
        if (left + dx <= _leftBoundary) {
            allowedX = _leftBoundary - left;
            fireEvent(EventType::BOUNCE_LEFT);
            free = false;
        }
    }
    if (dy > 0.0f) {
        const float top = _innerContainer->getTopBoundary();
        if (top + dy >= _topBoundary) {
            allowedY = _topBoundary - top;
            fireEvent(EventType::BOUNCE_TOP);
            free = false;
        }
    } else if (dy < 0.0f) {
        const float bottom = _innerContainer->getBottomBoundary();
        if (bottom + dy <= _bottomBoundary) {
            allowedY = _bottomBoundary - bottom;
            fireEvent(EventType::BOUNCE_BOTTOM);
            free = false;
        }
    }
    moveChildren(allowedX, allowedY);
    return free;
}

// Clears the gap flags along with the motion; checkBounceBoundary sets them again from the
// container's position.
void ScrollView::stopBounceChildren()
{
    _bouncing = false;
    _bounceOriginalSpeed = 0.0f;
    _leftBounceNeeded = false;
    _rightBounceNeeded = false;
    _topBounceNeeded = false;
    _bottomBounceNeeded = false;
}

// Calls the handler synchronously, in the middle of a scroll or bounce step; without a callback
// the event is dropped.
void ScrollView::fireEvent(EventType type)
{
    if (_eventCallback) {
        // A copy: the handler may replace the callback while it runs.
        const EventCallback callback = _eventCallback;
        callback(this, type);
    }
}

// Focus and cloning

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = _innerContainer->getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

void ScrollView::copySpecialProperties(Widget* widget)
{
    // A model of another type copies nothing, not even the Layout properties.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(model);
    // The panel's copy passes on the view's own (absolute) type; the inner container's counts.
    setLayoutType(model->getLayoutType());
    // The size is raised to this view's own size where needed, and any shift it causes follows the
    // direction held before the next line replaces it. The scroll position is not copied.
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->_direction);
    setBounceEnabled(model->_bounceEnabled);
    setInertiaScrollEnabled(model->_inertiaScrollEnabled);
    _eventCallback = model->_eventCallback;
}

} // namespace ui
} // namespace engine
