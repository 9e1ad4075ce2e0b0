#pragma once

#include <functional>
#include <string>

#include "engine/core/Map.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/widgets/LayoutParameter.h"

namespace engine {

class EventListenerTouchOneByOne;
class Event;
class Touch;

namespace ui {

// Base of every UI element: a node with a touch state machine (hit test, highlight,
// enabled and bright states), touch callbacks in two forms, sizes and positions that may
// follow the parent's size in percent, layout parameters, cloning and a small focus
// model. Main thread only.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class TouchEventType {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELED = 3,
    };
    enum class SizeType {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class PositionType {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class BrightStyle {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };
    enum class FocusDirection {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    // Where a renderer widget's image comes from; layout files store the same numbers.
    enum class TextureResType {
        LOCAL_FILE = 0,
        SPRITE_FRAME = 1,
    };

    // Old-style callback: a member function of a target that is not retained.
    using TouchEventSelector = void (Ref::*)(Ref*, TouchEventType);
    using TouchEventCallback = std::function<void(Ref*, TouchEventType)>;
    using FocusChangedCallback = std::function<void(Widget* lost, Widget* got)>;
    using NextFocusHook = std::function<Widget*(FocusDirection)>;
    // Asked as a touch begins on the widget: null takes the touch, any other text is why
    // the widget refuses it (the touch then goes on to what lies below).
    using TouchGate = std::function<const char*(const Widget&)>;

    static Widget* create();

    Widget();
    ~Widget() override;

    std::string getDescription() const override { return "Widget"; }
    bool init() override;

    // Node slots
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // Touches are taken only while this widget and every ancestor widget are enabled.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A touch listener exists while true.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    // What layout managers measure.
    virtual const Size& getLayoutSize() const { return getContentSize(); }
    // Whether the world point lies in the content rectangle, edges included.
    virtual bool hitTest(const Vec2& worldPoint);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // The parameter stored under the current kind, or null.
    LayoutParameter* getLayoutParameter() const override;
    // When true the content size follows the renderer's size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return getContentSize(); }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Tells the widget parent; containers override it to take a drag over.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // The gate every touch must pass before the widget takes it; an empty one (the
    // default) lets every touch through. A clone has none.
    void setTouchGate(const TouchGate& gate) { _touchGate = gate; }
    bool hasTouchGate() const { return static_cast<bool>(_touchGate); }
    // Why the gate refuses a touch now; null when it takes one (or there is no gate).
    const char* touchGateRefusal() const;

    void addTouchEventListener(Ref* target, TouchEventSelector selector);
    void addTouchEventListener(const TouchEventCallback& callback);

    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    BrightStyle getBrightStyle() const { return _brightStyle; }

    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    const Size& getCustomSize() const { return _customSize; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    // For renderer widgets after a load: the given size when ignoring, else the custom size.
    void updateContentSizeWithTextureSize(const Size& size);
    // Applies percent size and position against the parent's size.
    void updateSizeAndPosition(const Size& parentSize);

    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Vec2 getWorldPosition() const;
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // The parent when it is a widget.
    Widget* getWidgetParent() const;
    // The nearest widget above the node, through nodes of any kind.
    static Widget* getAncestorWidget(const Node* node);

    // Replaces the entry of the parameter's kind and makes that kind current; null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // A new autoreleased widget of the same class with this one's properties and widget children.
    Widget* clone();

    bool isFocused() const { return _focused; }
    void setFocused(bool focused) { _focused = focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    static Widget* getFocusedWidget() { return _focusedWidget; }
    void setFocusChangedCallback(const FocusChangedCallback& callback) { _focusChangedCallback = callback; }
    void setNextFocusHook(const NextFocusHook& hook) { _nextFocusHook = hook; }
    void dispatchFocusChange(Widget* lost, Widget* got);
    void onFocusChange(Widget* lost, Widget* got);

protected:
    // Size changes ripple down: every child widget follows its parent's new size.
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void updateFlippedX() {}
    virtual void updateFlippedY() {}
    // Brings renderers up to date before drawing.
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);
    // Answered by layouts: whether touches outside this container miss its children
    // (clipping on), and whether focus moves within it.
    virtual bool clipsChildTouches() const { return false; }
    virtual bool isFocusContainer() const { return false; }

    void copyProperties(Widget* model);
    void fireTouchEvent(TouchEventType type);

    // Shared by the widgets that show images. A renderer is a Sprite, or a Scale9Sprite
    // while nine-slice is on.
    // Loads the named image into the renderer; other texture types leave it as it was.
    static void loadRendererTexture(Node* renderer, bool scale9, const std::string& name, TextureResType type,
        const Rect& capInsets);
    // Mirrors the renderer: a sprite flips, a nine-slice sprite takes scale -1.
    static void flipRendererX(Node* renderer, bool scale9, bool flipped);
    static void flipRendererY(Node* renderer, bool scale9, bool flipped);
    // Fits the renderer to this widget's content size, or keeps its own size while the
    // widget adapts to it, and centres it. A plain sprite is scaled from its texture
    // size; one without a texture size stays at scale 1 where it is. Returns the scale
    // a plain sprite was given.
    Vec2 fitRenderer(Node* renderer, bool scale9, const Size& textureSize);
    // An empty image renderer of the kind nine-slice asks for.
    static Node* createImageRenderer(bool scale9);
    // A nine-slice image takes the size set on its widget: switching nine-slice on stops
    // the widget adapting and keeps its mode in previousIgnoreSize; off brings it back.
    void switchAdaptModeForNineSlice(bool scale9, bool& previousIgnoreSize);
    // Ignoring is refused while nine-slice is on; any other mode is applied and kept in
    // previousIgnoreSize.
    void ignoreContentAdaptUnlessNineSlice(bool scale9, bool ignore, bool& previousIgnoreSize);

    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _ignoreSize = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;

private:
    // The size of the parent that percentages refer to, when the widget is running.
    bool percentParentSize(Size* size) const;
    bool isAncestorsEnabledAndVisible() const;
    bool passesClippingAncestors(const Vec2& worldPoint) const;
    void registerTouchListener();
    void releaseTouchListener();

    Map<LayoutParameter::Type, LayoutParameter*> _layoutParameters;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    FocusChangedCallback _focusChangedCallback;
    NextFocusHook _nextFocusHook;
    Ref* _touchEventListener = nullptr; // not retained
    TouchEventSelector _touchEventSelector = nullptr;
    TouchEventCallback _touchEventCallback;
    TouchGate _touchGate;

    static Widget* _focusedWidget;
};

// Turns `&MyClass::onTouch` into a Widget::TouchEventSelector.
template <class T>
Widget::TouchEventSelector touchEventSelector(void (T::*method)(Ref*, Widget::TouchEventType))
{
    return static_cast<Widget::TouchEventSelector>(method);
}

} // namespace ui
} // namespace engine
