/*
 * Keeps a widget's size and position in absolute and relative form, turns touches into events,
 * switches its look, fits its images and clones it. Size changes go through setContentSize, whose
 * onSizeChanged call makes the child widgets run updateSizeAndPosition, and so on down the tree. A
 * touch enters through the listener made by registerTouchListener, is offered to the parent
 * widgets by interceptTouchEvent and ends in fireTouchEvent. The highlight set along the way
 * decides whether a release counts as ENDED or CANCELED. Focus is the one state shared between
 * widgets, in a static pointer.
 */
#include "engine/widgets/Widget.h"

#include "engine/core/EventFocus.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

// A part of a size over its parent's, 0 where the parent has no extent.
float fraction(float part, float whole)
{
    return whole > 0.0f ? part / whole : 0.0f;
}

} // namespace

// Set without taking a reference, so the destructor has to clear it when the focused widget dies.
Widget* Widget::_focusedWidget = nullptr;

Widget* Widget::create()
{
    return createAutoreleased<Widget>();
}

Widget::Widget() = default;

Widget::~Widget()
{
    // The listener's handlers capture this, so it must be gone before the widget is.
    releaseTouchListener();
    if (_focusedWidget == this) {
        _focusedWidget = nullptr;
    }
}

bool Widget::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    // Comes before setBright and ignoreContentAdaptWithSize, because the look hooks and
    // getVirtualRendererSize of a subclass may need its renderers.
    initRenderer();
    setBright(true);
    // dispatchFocusChange changes the focus flags only through this callback, so a replacement has
    // to take over the work of onFocusChange.
    _focusChangedCallback = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    _nextFocusHook = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Life cycle and drawing

void Widget::onEnter()
{
    // Percent sizes and positions set before entering take effect now.
    if (_parent != nullptr) {
        updateSizeAndPosition(_parent->getContentSize());
    }
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    // Runs before the drawing, so a renderer whose text, image or size changed since the last
    // frame is laid out in time. A hidden widget puts this work off until it is shown.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

const char* Widget::touchGateRefusal() const
{
    // Null lets the touch through; a string refuses it and is the reason that onTouchBegan logs.
    return _touchGate ? _touchGate(*this) : nullptr;
}

// Size and position

bool Widget::percentParentSize(Size* size) const
{
    // On false the caller's size is left untouched, so callers must have a fallback of their own.
    if (!_running || _parent == nullptr) {
        return false;
    }
    *size = _parent->getContentSize();
    return true;
}

void Widget::setContentSize(const Size& contentSize)
{
    // The requested size is kept even when the renderer's size wins. Asking for 200 x 50 with an
    // 80 x 20 renderer while _ignoreSize is on gives a content size of 80 x 20 but a _customSize
    // of 200 x 50; in a running 400 x 100 parent the percent becomes (0.5, 0.5), taken from the
    // custom size.
    _customSize = contentSize;
    ProtectedNode::setContentSize(_ignoreSize ? getVirtualRendererSize() : contentSize);
    Size parentSize;
    if (percentParentSize(&parentSize)) {
        _sizePercent =
            Vec2(fraction(_customSize.width, parentSize.width), fraction(_customSize.height, parentSize.height));
    }
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    _sizePercent = percent;
    // Without a running parent there is nothing to take a percentage of, so the size stays and the
    // percent waits for updateSizeAndPosition.
    Size candidate = _customSize;
    Size parentSize;
    if (percentParentSize(&parentSize)) {
        candidate = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : candidate);
    // setContentSize stored its argument as the custom size, which is the renderer's size while
    // _ignoreSize is on; this puts the requested one back.
    _customSize = candidate;
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    if (_ignoreSize == ignore) {
        return;
    }
    _ignoreSize = ignore;
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

void Widget::updateContentSizeWithTextureSize(const Size& size)
{
    // The given size counts only while _ignoreSize is on. Otherwise the custom size is applied
    // again, which still lays out the children.
    setContentSize(_ignoreSize ? size : _customSize);
    onSizeChanged();
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        // Worked out from the size passed in, so the percent is also right before the widget runs,
        // when setContentSize skips it.
        _sizePercent =
            Vec2(fraction(_customSize.width, parentSize.width), fraction(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        // A percent of (0.5, 0.25) in a 300 x 200 parent gives 150 x 50.
        const Size candidate(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : candidate);
        // Must follow setContentSize, which may have stored the renderer's size here.
        _customSize = candidate;
        break;
    }
    }
    // setContentSize has rippled the new size down once already: a second ripple here
    // would double the work at every level, 2^depth for a deep tree.

    Vec2 position = getPosition();
    // One form is fixed and the other follows. With x at 50 in a parent 200 wide, the percent is
    // 0.25; when the parent grows to 400, ABSOLUTE keeps 50 and lowers the percent to 0.125, while
    // PERCENT keeps 0.25 and moves to 100.
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width > 0.0f && parentSize.height > 0.0f) {
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        } else {
            _positionPercent = Vec2::ZERO;
        }
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position)
{
    // The percent is derived only while running inside another widget. Before that a stored
    // percent survives a call to setPosition, which copyProperties relies on when it sets the
    // position after the percent.
    Widget* parent = _running ? getWidgetParent() : nullptr;
    if (parent != nullptr) {
        const Size& parentSize = parent->getContentSize();
        if (parentSize.width > 0.0f && parentSize.height > 0.0f) {
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        } else {
            _positionPercent = Vec2::ZERO;
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    _positionPercent = percent;
    // Outside a running widget parent the percent is only stored; updateSizeAndPosition applies it
    // later if the position type is PERCENT.
    Widget* parent = _running ? getWidgetParent() : nullptr;
    if (parent != nullptr) {
        const Size& parentSize = parent->getContentSize();
        setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
    }
}

void Widget::onSizeChanged()
{
    // Only direct children that are widgets are updated, and each passes the change on through its
    // own setContentSize. A plain node stops the ripple, so widgets beneath it are not reached.
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr) {
            widget->updateSizeAndPosition(widget->getParent()->getContentSize());
        }
    }
}

float Widget::getLeftBoundary() const
{
    // In the parent's coordinates and without scale: x = 100, anchor 0.5 and width 40 give a left
    // edge of 80 and a right edge of 120.
    return getPosition().x - getAnchorPoint().x * getContentSize().width;
}

float Widget::getBottomBoundary() const
{
    return getPosition().y - getAnchorPoint().y * getContentSize().height;
}

float Widget::getRightBoundary() const
{
    return getLeftBoundary() + getContentSize().width;
}

float Widget::getTopBoundary() const
{
    return getBottomBoundary() + getContentSize().height;
}

Vec2 Widget::getWorldPosition() const
{
    const Size& size = getContentSize();
    // The world position is that of the anchor point, not of the lower left corner.
    return convertToWorldSpace(Vec2(getAnchorPoint().x * size.width, getAnchorPoint().y * size.height));
}

void Widget::setFlippedX(bool flippedX)
{
    if (_flippedX == flippedX) {
        return;
    }
    // Stored before the hook runs, so updateFlippedX can read the new value.
    _flippedX = flippedX;
    updateFlippedX();
}

void Widget::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY) {
        return;
    }
    _flippedY = flippedY;
    updateFlippedY();
}

// Tree

Widget* Widget::getWidgetParent() const
{
    // Null when the direct parent is a plain node, even if a widget stands higher up;
    // getAncestorWidget looks past such nodes.
    return dynamic_cast<Widget*>(const_cast<Node*>(getParent()));
}

Widget* Widget::getAncestorWidget(const Node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    // Starts above the node, so the node itself is never the answer and a loop that feeds the
    // result back in always climbs.
    for (const Node* above = node->getParent(); above != nullptr; above = above->getParent()) {
        auto* widget = dynamic_cast<const Widget*>(above);
        if (widget != nullptr) {
            return const_cast<Widget*>(widget);
        }
    }
    return nullptr;
}

// Layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (parameter == nullptr) {
        return;
    }
    // Filed under its own layout type, and the last one set becomes the current one that
    // getLayoutParameter() without a type looks up.
    _layoutParameters.insert(parameter->getLayoutType(), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return _layoutParameters.at(_layoutParameterType);
}

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const
{
    return _layoutParameters.at(type);
}

// Touches

void Widget::setTouchEnabled(bool enabled)
{
    // Without this guard a second enabling would overwrite _touchListener and leave the first
    // listener registered and retained.
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (enabled) {
        registerTouchListener();
    } else {
        releaseTouchListener();
    }
}

void Widget::registerTouchListener()
{
    // The handlers are reached through the virtual table, so subclasses' overrides run.
    // The widget stays alive through its own handling: a handler may remove its whole
    // tree (a pop-up closing itself from its button).
    _touchListener = EventListenerTouchOneByOne::create();
    // This reference belongs to the widget and is given back in releaseTouchListener, so the
    // pointer stays valid for the removal there.
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
        RefHold hold(this);
        return onTouchBegan(touch, event);
    };
    _touchListener->onTouchMoved = [this](Touch* touch, Event* event) {
        RefHold hold(this);
        onTouchMoved(touch, event);
    };
    _touchListener->onTouchEnded = [this](Touch* touch, Event* event) {
        RefHold hold(this);
        onTouchEnded(touch, event);
    };
    _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
        RefHold hold(this);
        onTouchCancelled(touch, event);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Widget::releaseTouchListener()
{
    if (_touchListener == nullptr) {
        return;
    }
    _eventDispatcher->removeEventListener(_touchListener);
    _touchListener->release();
    // Makes a second call harmless, as when the destructor runs after touches were turned off.
    _touchListener = nullptr;
}

void Widget::addTouchEventListener(Ref* target, TouchEventSelector selector)
{
    // Kept apart from the callback: setting one does not clear the other, and fireTouchEvent calls
    // the callback first, then the selector.
    _touchEventListener = target;
    _touchEventSelector = selector;
}

void Widget::addTouchEventListener(const TouchEventCallback& callback)
{
    _touchEventCallback = callback;
}

bool Widget::hitTest(const Vec2& worldPoint)
{
    // Testing in the widget's own space takes its scale and rotation into account. An override
    // also changes the highlight in onTouchMoved and the clipping test for children.
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height).containsPoint(local);
}

bool Widget::isAncestorsEnabledAndVisible() const
{
    // Two walks are needed: only widgets can be disabled, but a plain node in between can be
    // hidden too. The widget itself is not tested here, so onTouchBegan does that.
    for (Widget* widget = getAncestorWidget(this); widget != nullptr; widget = getAncestorWidget(widget)) {
        if (!widget->isEnabled()) {
            return false;
        }
    }
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Widget::passesClippingAncestors(const Vec2& worldPoint) const
{
    for (Widget* parent = getWidgetParent(); parent != nullptr; parent = parent->getWidgetParent()) {
        // A child may reach beyond a clipping container; the part outside is not seen and must not
        // take touches.
        if (parent->clipsChildTouches() && !parent->hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // Cleared first, so a touch refused early does not keep the result of the one before.
    _hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabledAndVisible()) {
        _touchBeganPosition = touch->getLocation();
        _hitted = hitTest(_touchBeganPosition) && passesClippingAncestors(_touchBeganPosition);
    }
    if (!_hitted) {
        return false;
    }
    // Asked only after the hit test, so the log names just the touches this widget would have
    // taken. Returning false leaves the touch to other listeners.
    if (const char* refusal = touchGateRefusal()) {
        log("Widget: \"%s\" refuses a touch: %s", getName().c_str(), refusal);
        _hitted = false;
        return false;
    }
    // Set before the parent and the handlers run, so they already find the widget pressed.
    setHighlighted(true);
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    fireTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    // The highlight follows the finger: sliding off clears it and sliding back sets it again. Its
    // last state decides what the release means.
    setHighlighted(hitTest(_touchMovePosition));
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    }
    fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/)
{
    _touchEndPosition = touch->getLocation();
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::ENDED, this, touch);
    }
    // Read after the parent has seen the touch, so a container that cleared the highlight, for
    // example because it began to scroll, turns the release into CANCELED. It also has to be read
    // before the next line clears it.
    const bool wasHighlighted = _highlight;
    setHighlighted(false);
    if (wasHighlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    // The system took the touch (the window lost focus or was hidden). The containers
    // around run their release as for an end, so a dragged list bounces back and a page
    // view settles; the highlight goes first, so that no list reports the touch as a tap.
    _touchEndPosition = touch->getLocation();
    setHighlighted(false);
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::CANCELED, this, touch);
    }
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // The base only passes the touch up, with the touched widget still as sender; a container
    // overrides this to act on it.
    Widget* parent = getWidgetParent();
    if (parent != nullptr) {
        parent->interceptTouchEvent(event, sender, touch);
    }
}

void Widget::releaseUpEvent()
{
    fireTouchEvent(TouchEventType::ENDED);
}

void Widget::cancelUpEvent()
{
    fireTouchEvent(TouchEventType::CANCELED);
}

void Widget::fireTouchEvent(TouchEventType type)
{
    if (_touchEventCallback) {
        // A copy: the handler may replace the callback while it runs.
        const TouchEventCallback callback = _touchEventCallback;
        callback(this, type);
    }
    // Read after the callback has run, so the widget must still exist here; the RefHold in the
    // touch handlers sees to that even when the callback removes it.
    if (_touchEventListener != nullptr && _touchEventSelector != nullptr) {
        (_touchEventListener->*_touchEventSelector)(this, type);
    }
}

// Looks

void Widget::setEnabled(bool enabled)
{
    // Stops touches on this widget and on the widgets below it, but leaves the look alone, which
    // is the part of setBright.
    _enabled = enabled;
}

// Not guarded against an unchanged value: a renderer widget calls it to apply its look again.
void Widget::setBright(bool bright)
{
    _bright = bright;
    if (_bright) {
        // Reset even in the middle of a press, so _brightStyle always names the look last applied
        // while bright.
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlighted)
{
    if (_highlight == highlighted) {
        return;
    }
    // _highlight is the state of the touch and _brightStyle the look on screen. They are kept
    // apart so that a widget that is not bright still tracks its press and can report ENDED, while
    // showing the disabled look. After setBright(true) during a press the style is already NORMAL,
    // so the release calls no hook.
    _highlight = highlighted;
    if (!_bright) {
        onPressStateChangedToDisabled();
    } else if (highlighted) {
        if (_brightStyle != BrightStyle::HIGHLIGHT) {
            _brightStyle = BrightStyle::HIGHLIGHT;
            onPressStateChangedToPressed();
        }
    } else if (_brightStyle != BrightStyle::NORMAL) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    }
}

// Renderers

void Widget::loadRendererTexture(Node* renderer, bool scale9, const std::string& name, TextureResType type,
    const Rect& capInsets)
{
    // Checked before the renderer is touched, so a wrong type keeps the old image.
    if (type != TextureResType::LOCAL_FILE && type != TextureResType::SPRITE_FRAME) {
        log("Widget: texture type %d of %s is unknown; image unchanged", static_cast<int>(type), name.c_str());
        return;
    }
    const bool fromFile = type == TextureResType::LOCAL_FILE;
    if (scale9) {
        // The cast is unchecked: scale9 must match the value that createImageRenderer was given
        // for this renderer.
        auto* sprite = static_cast<extension::Scale9Sprite*>(renderer);
        // Cut with the insets at once; the call after re-cuts only an image that
        // stayed (a name that did not load).
        if (fromFile) {
            sprite->initWithFile(name, Rect::ZERO, capInsets);
        } else {
            sprite->initWithSpriteFrameName(name, capInsets);
        }
        sprite->setCapInsets(capInsets);
        return;
    }
    auto* sprite = static_cast<Sprite*>(renderer);
    if (fromFile) {
        sprite->setTexture(name);
    } else {
        sprite->setSpriteFrame(name);
    }
}

void Widget::flipRendererX(Node* renderer, bool scale9, bool flipped)
{
    if (scale9) {
        // A nine-slice image is mirrored through its scale, so other code must not reset that
        // scale; fitRenderer keeps to this.
        renderer->setScaleX(flipped ? -1.0f : 1.0f);
    } else {
        static_cast<Sprite*>(renderer)->setFlippedX(flipped);
    }
}

void Widget::flipRendererY(Node* renderer, bool scale9, bool flipped)
{
    if (scale9) {
        renderer->setScaleY(flipped ? -1.0f : 1.0f);
    } else {
        static_cast<Sprite*>(renderer)->setFlippedY(flipped);
    }
}

Vec2 Widget::fitRenderer(Node* renderer, bool scale9, const Size& textureSize)
{
    Vec2 scale(1.0f, 1.0f);
    if (_ignoreSize) {
        // Resetting the scale of a nine-slice image would undo the -1 that a flip gave it.
        if (!scale9) {
            renderer->setScale(1.0f);
        }
    } else if (scale9) {
        // Sized rather than scaled, which keeps the corners undistorted and the flip in place.
        static_cast<extension::Scale9Sprite*>(renderer)->setPreferredSize(_contentSize);
    } else if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
        // An empty texture cannot be divided by; the scale stays 1 and the position is left as it
        // was.
        renderer->setScale(1.0f);
        return scale;
    } else {
        // Each axis is stretched on its own: content of 200 x 30 over a texture of 100 x 30 gives
        // (2, 1). The result is returned so that the caller can use the same scale.
        scale = Vec2(_contentSize.width / textureSize.width, _contentSize.height / textureSize.height);
        renderer->setScaleX(scale.x);
        renderer->setScaleY(scale.y);
    }
    renderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    return scale;
}

Node* Widget::createImageRenderer(bool scale9)
{
    if (scale9) {
        return extension::Scale9Sprite::create();
    }
    return Sprite::create();
}

void Widget::switchAdaptModeForNineSlice(bool scale9, bool& previousIgnoreSize)
{
    if (scale9) {
        // Held in a local because the next call may reach an override that writes false into
        // previousIgnoreSize through ignoreContentAdaptUnlessNineSlice. If the widget ignored its
        // size before, true is written back afterwards, and leaving nine-slice mode restores it.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        previousIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(previousIgnoreSize);
    }
}

void Widget::ignoreContentAdaptUnlessNineSlice(bool scale9, bool ignore, bool& previousIgnoreSize)
{
    // A nine-slice image is meant to be stretched, so the request to follow the texture size is
    // dropped and the remembered mode stays unchanged.
    if (scale9 && ignore) {
        return;
    }
    // Qualified, so that an override which calls this helper is not entered again.
    Widget::ignoreContentAdaptWithSize(ignore);
    previousIgnoreSize = ignore;
}

// Cloning

Widget* Widget::clone()
{
    // Virtual, so the copy has the subclass's type; a subclass without its own createCloneInstance
    // would be cloned as its base.
    Widget* cloned = createCloneInstance();
    if (cloned == nullptr) {
        return nullptr;
    }
    cloned->copyProperties(this);
    cloned->copyClonedWidgetChildren(this);
    return cloned;
}

Widget* Widget::createCloneInstance()
{
    return create();
}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        // Plain nodes are not copied. Each widget child clones its own children in turn, so the
        // whole widget subtree follows.
        if (widget == nullptr) {
            continue;
        }
        Widget* cloned = widget->clone();
        if (cloned != nullptr) {
            addChild(cloned);
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    // Gives the copy a touch listener of its own.
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Assigned directly, because ignoreContentAdaptWithSize would resize at once from renderers
    // whose content has not been copied yet.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->getContentSize());
    // Follows setContentSize, which has just put the content size here; the two differ when the
    // model ignores its size.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The handlers are shared with the model, so they must tell the two apart by the sender they
    // receive.
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    // The subclass part runs once the common size, look and handlers are in place.
    copySpecialProperties(model);
    for (const auto& entry : model->_layoutParameters) {
        // Cloned, so a later change to the copy's layout does not reach the model.
        setLayoutParameter(entry.second->clone());
    }
    // Each copied parameter became current in turn; the model's current kind stays current.
    _layoutParameterType = model->_layoutParameterType;
    onSizeChanged();
}

// Focus

void Widget::onFocusChange(Widget* lost, Widget* got)
{
    // Sets both sides at once, so running it a second time with the same pair, as
    // dispatchFocusChange may do, changes nothing.
    if (lost != nullptr) {
        lost->_focused = false;
    }
    if (got != nullptr) {
        got->_focused = true;
        _focusedWidget = got;
    }
}

void Widget::dispatchFocusChange(Widget* lost, Widget* got)
{
    // The caller may name a widget that does not hold the focus, as findNextFocusedWidget can when
    // it passes itself; the real holder then takes its place, so its flag gets cleared.
    if (lost != nullptr && !lost->isFocused()) {
        lost = _focusedWidget;
    }
    if (lost == got) {
        return;
    }
    if (got != nullptr && got->_focusChangedCallback) {
        got->_focusChangedCallback(lost, got);
    }
    if (lost != nullptr && lost->_focusChangedCallback) {
        lost->_focusChangedCallback(lost, got);
    }
    // Sent after the callbacks, so listeners find the flags already changed. The event lives on
    // the stack, so they must not keep a pointer to it.
    EventFocus event(lost, got);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The hook goes before the usual search. Null from it means no choice, and the search goes on.
    if (_nextFocusHook) {
        Widget* next = _nextFocusHook(direction);
        if (next != nullptr) {
            dispatchFocusChange(this, next);
            return next;
        }
    }
    // A widget without focus has no say unless the search comes from a container, so current is
    // handed back unchanged.
    if (!isFocused() && (current == nullptr || !current->isFocusContainer())) {
        return current;
    }
    Widget* parent = getWidgetParent();
    // A focus container around this widget takes over the search and still receives current, the
    // place where it started.
    if (parent != nullptr && parent->isFocusContainer()) {
        return parent->findNextFocusedWidget(direction, current);
    }
    if (current != nullptr && current->isFocusContainer()) {
        return current->findNextFocusedWidget(direction, current);
    }
    return current;
}

} // namespace ui
} // namespace engine
