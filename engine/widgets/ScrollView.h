#pragma once

#include <functional>
#include <string>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/Layout.h"

namespace engine {

class Touch;

namespace ui {

// A clipped window onto a larger inner container that the player drags, with inertia
// after release and, when enabled, a bounce back from past its ends. Children added to
// the view go into the inner container. The view watches the touches of the widgets
// inside it, so a drag across a button scrolls and cancels the press; a per-touch lock
// hands a drag in the other direction to an outer container (a page view around a list).
class ScrollView : public Layout {
public:
    // The values layout files store.
    enum class Direction {
        NONE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        BOTH = 3,
    };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
    };
    using EventCallback = std::function<void(Ref*, EventType)>;

    static ScrollView* create();
    static Ref* createInstance() { return create(); }

    ScrollView();
    ~ScrollView() override;

    std::string getDescription() const override { return "ScrollView"; }
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // Node slots: the children are the inner container's.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    size_t getChildrenCount() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // The layout type is the inner container's: it places the children.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void addEventListener(const EventCallback& callback) { _eventCallback = callback; }

    // At least the view's size; the part shown stays where it was where it can.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return _innerContainer; }

    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }

    // Places the inner container's origin; a negative coordinate along a scrolling axis
    // goes no further than the far end.
    void jumpToDestination(const Vec2& destination);
    // 0 shows the top (the left end), 100 the bottom (the right end).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);

    // Moves the inner container within the limits (the bounce limits while bounce is
    // on); false when a limit stopped it.
    bool scrollChildren(float dx, float dy);

    // Whether the view is moving by itself after a release.
    bool isAutoScrolling() const { return _autoScroll; }
    bool isBouncing() const { return _bouncing; }

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    virtual void startInertiaScroll();
    virtual void handlePress(Touch* touch);
    virtual void handleMove(Touch* touch);
    virtual void handleRelease(Touch* touch);

    Layout* _innerContainer = nullptr;

private:
    enum class ScrollLock {
        UNDECIDED = 0,
        SCROLLING = 1,
        // The drag goes to the outer container.
        LOCKED = 2,
    };

    // Decides once per touch whether its drag belongs to this view.
    bool checkScrollLock(const Touch* touch);
    void moveChildren(float dx, float dy);
    // The part of an offset that keeps the inner container within the limits, testing
    // the limit on each side asked for; a limit reached fires its event and clears *free.
    float clampVertical(float dy, bool towardsBottomLimit, bool towardsTopLimit, bool* free);
    float clampHorizontal(float dx, bool towardsRightLimit, bool towardsLeftLimit, bool* free);
    void startAutoScroll(const Vec2& direction, float speed);
    void autoScrollChildren(float dt);
    void stopAutoScrollChildren();
    void checkBounceBoundary();
    bool checkNeedBounce();
    void bounceChildren(float dt);
    bool bounceScrollChildren(float dx, float dy);
    void stopBounceChildren();
    void fireEvent(EventType type);

    ScrollLock _scrollLockState = ScrollLock::UNDECIDED;
    Direction _direction = Direction::VERTICAL;
    Vec2 _autoScrollDir;

    // In the view's node space: where the inner container's edges belong, and how far
    // past them a drag may pull it while bounce is on.
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _bounceTopBoundary = 0.0f;
    float _bounceBottomBoundary = 0.0f;
    float _bounceLeftBoundary = 0.0f;
    float _bounceRightBoundary = 0.0f;

    bool _autoScroll = false;
    float _autoScrollAddUpTime = 0.0f;
    float _autoScrollOriginalSpeed = 0.0f;
    float _autoScrollAcceleration = -1000.0f;
    bool _bePressed = false;
    // How long the current press has lasted, in frames' time.
    float _slidTime = 0.0f;
    Vec2 _moveChildPoint;
    // A child's press is cancelled once the finger is this far from where it began.
    float _childFocusCancelOffset = 5.0f;

    bool _leftBounceNeeded = false;
    bool _topBounceNeeded = false;
    bool _rightBounceNeeded = false;
    bool _bottomBounceNeeded = false;
    bool _bounceEnabled = false;
    bool _bouncing = false;
    Vec2 _bounceDir;
    float _bounceOriginalSpeed = 0.0f;
    bool _inertiaScrollEnabled = true;

    EventCallback _eventCallback;
};

} // namespace ui
} // namespace engine
