/*
 * Draws a bar, a progress image and a ball, and turns drags of the ball into a whole percent. A
 * touch goes through slideTo, which asks percentAt for the value under the finger, applies it with
 * setPercent and then notifies the listeners. Image loads and size changes only mark the bar and
 * the progress dirty; adaptRenderers later fits them to the content size, refreshes _barLength and
 * applies the stored percent again. _scale9Enabled decides the concrete type of both bar
 * renderers, so the flag and the renderers have to change together.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>

#include "engine/core/ObjectFactory.h"
#include "engine/director/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

// Constructed during static initialization, which ties the type name to createInstance before any
// slider is asked for by name.
const ObjectFactory::TypeEntry s_registration("Slider", &Slider::createInstance);

// The bar and the progress share one z order, so the bar is added first wherever the two are
// attached, to keep the progress over it. The ball's higher value puts it above both.
constexpr int kBarZ = -2;
constexpr int kBallZ = -1;
constexpr int kRendererTag = -1;

// A sprite that has loaded nothing has a zero content size, which is how a missing ball image is
// recognised.
bool hasImage(const Node* node)
{
    const Size& size = node->getContentSize();
    return size.width > 0.0f && size.height > 0.0f;
}

} // namespace

Slider* Slider::create()
{
    return createAutoreleased<Slider>();
}

Slider::Slider()
{
    setTouchEnabled(true);
}

Slider::~Slider() = default;

bool Slider::init()
{
    return Widget::init();
}

// The left-middle anchor lets the progress grow to the right from the bar's left end. The three
// ball sprites sit under one plain node, so setPercent moves a single node whichever ball is
// showing.
void Slider::initRenderer()
{
    _barRenderer = createImageRenderer(_scale9Enabled);
    _progressBarRenderer = createImageRenderer(_scale9Enabled);
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer, kBarZ, kRendererTag);
    addProtectedChild(_progressBarRenderer, kBarZ, kRendererTag);

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    addProtectedChild(_slidBallRenderer, kBallZ, kRendererTag);
}

// Loading

void Slider::loadBarTexture(const std::string& fileName, TextureResType type)
{
    if (fileName.empty()) {
        return;
    }
    // The name and type are kept because setScale9Enabled and copySpecialProperties load the image
    // again from them.
    _textureFile = fileName;
    _barTexType = type;
    loadRendererTexture(_barRenderer, _scale9Enabled, fileName, type, _capInsetsBarRenderer);
    _barRendererAdaptDirty = true;
    // The progress is stretched to the same content size as the bar, so a new bar image may call
    // for a new fit of both.
    _progressBarRendererDirty = true;
    updateContentSizeWithTextureSize(_barRenderer->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType type)
{
    if (fileName.empty()) {
        return;
    }
    _progressBarTextureFile = fileName;
    _progressBarTexType = type;
    loadRendererTexture(_progressBarRenderer, _scale9Enabled, fileName, type, _capInsetsProgressBarRenderer);
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The full size of the image, measured here before setPercent crops it. Cropping and scaling
    // both work from this value, not from the renderer's current size.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
    TextureResType type)
{
    loadSlidBallTextureNormal(normal, type);
    loadSlidBallTexturePressed(pressed, type);
    loadSlidBallTextureDisabled(disabled, type);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType type)
{
    if (normal.empty()) {
        return;
    }
    _slidBallNormalTextureFile = normal;
    _ballNTexType = type;
    loadRendererTexture(_slidBallNormalRenderer, false, normal, type, Rect::ZERO);
    // The look may already be pressed or disabled while the normal ball stands in for a missing
    // image, so each load chooses the visible ball again.
    refreshBall();
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType type)
{
    if (pressed.empty()) {
        return;
    }
    _slidBallPressedTextureFile = pressed;
    _ballPTexType = type;
    loadRendererTexture(_slidBallPressedRenderer, false, pressed, type, Rect::ZERO);
    refreshBall();
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType type)
{
    if (disabled.empty()) {
        return;
    }
    _slidBallDisabledTextureFile = disabled;
    _ballDTexType = type;
    loadRendererTexture(_slidBallDisabledRenderer, false, disabled, type, Rect::ZERO);
    refreshBall();
}

// Nine-slice

void Slider::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    // From here until both renderers are rebuilt, flag and renderer types disagree; the
    // static_casts to Scale9Sprite elsewhere depend on them matching. Pointers obtained earlier
    // from getBarRenderer or getProgressBarRenderer no longer refer to the slider's renderers
    // afterwards.
    _scale9Enabled = enabled;
    removeProtectedChild(_barRenderer);
    removeProtectedChild(_progressBarRenderer);
    _barRenderer = createImageRenderer(_scale9Enabled);
    _progressBarRenderer = createImageRenderer(_scale9Enabled);
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // An empty name returns early, so a renderer that never had an image stays blank, and the
    // anchor set above still holds for it.
    loadBarTexture(_textureFile, _barTexType);
    loadProgressBarTexture(_progressBarTextureFile, _progressBarTexType);
    addProtectedChild(_barRenderer, kBarZ, kRendererTag);
    addProtectedChild(_progressBarRenderer, kBarZ, kRendererTag);
    switchAdaptModeForNineSlice(_scale9Enabled, _prevIgnoreSize);
    // Hands the stored insets to the new renderers even when the loads above returned early.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetsProgressBarRenderer(_capInsetsProgressBarRenderer);
}

void Slider::setCapInsets(const Rect& capInsets)
{
    setCapInsetsBarRenderer(capInsets);
    setCapInsetsProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    _capInsetsBarRenderer = capInsets;
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_barRenderer)->setCapInsets(capInsets);
    }
}

void Slider::setCapInsetsProgressBarRenderer(const Rect& capInsets)
{
    _capInsetsProgressBarRenderer = capInsets;
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_progressBarRenderer)->setCapInsets(capInsets);
    }
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreContentAdaptUnlessNineSlice(_scale9Enabled, ignore, _prevIgnoreSize);
}

Size Slider::getVirtualRendererSize() const
{
    // The bar alone gives the slider its natural size; the progress and the ball do not count.
    return _barRenderer->getContentSize();
}

// Percent

void Slider::setPercent(int percent)
{
    // Before the first fit _barLength is 0, so the ball stays at the left end, but the stored
    // percent is applied again once the length is known.
    _percent = std::clamp(percent, 0, 100);
    const float fraction = static_cast<float>(_percent) / 100.0f;
    const float x = fraction * _barLength;
    _slidBallRenderer->setPosition(Vec2(x, _contentSize.height / 2.0f));
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_progressBarRenderer)
            ->setPreferredSize(Size(x, _progressBarTextureSize.height));
        return;
    }
    // The sprite shows the left part of its image; its scale stretches that part.
    auto* sprite = static_cast<Sprite*>(_progressBarRenderer);
    // Starting from the current rect keeps its origin and height. The width comes from the full
    // image, so repeated calls do not shrink it further: with an image 100 wide on a bar 200 long,
    // 25 percent shows 25 units, which the x scale of 2 draws 50 wide, right up to the ball at x =
    // 50.
    Rect rect = sprite->getTextureRect();
    rect.size.width = _progressBarTextureSize.width * fraction;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void Slider::addEventListenerSlider(Ref* target, SliderSelector selector)
{
    _sliderEventListener = target;
    _sliderEventSelector = selector;
}

void Slider::addEventListener(const SliderCallback& callback)
{
    _eventCallback = callback;
}

void Slider::percentChangedEvent()
{
    // Both kinds of listener are notified when both are set. The callback is tested after the
    // selector has run, so one installed by the selector's handler is already called for this
    // change.
    if (_sliderEventListener != nullptr && _sliderEventSelector != nullptr) {
        (_sliderEventListener->*_sliderEventSelector)(this, EventType::PERCENT_CHANGED);
    }
    if (_eventCallback) {
        // A copy: the handler may replace the callback while it runs.
        const SliderCallback callback = _eventCallback;
        callback(this, EventType::PERCENT_CHANGED);
    }
}

// Touches

bool Slider::hitTest(const Vec2& worldPoint)
{
    // The normal ball's box is the grab area even while another ball image is visible, so a
    // pressed image of another size does not change it. Converting into the sprite's own space
    // takes the ball's current position into account.
    const Vec2 local = _slidBallNormalRenderer->convertToNodeSpace(worldPoint);
    const Size& ball = _slidBallNormalRenderer->getContentSize();
    return Rect(0.0f, 0.0f, ball.width, ball.height).containsPoint(local);
}

bool Slider::percentAt(const Vec2& worldPoint, int* percent) const
{
    if (_barLength <= 0.0f) {
        return false;
    }
    // The cast drops the fraction: on a bar 200 long, x = 129 gives 64.5 and so 64. 100 is reached
    // only at the right end or beyond it.
    const float raw = convertToNodeSpace(worldPoint).x / _barLength * 100.0f;
    // Clamped before the cast: a point far off the bar must not overflow the int.
    *percent = raw >= 0.0f ? static_cast<int>(std::min(raw, 100.0f)) : 0;
    return true;
}

void Slider::slideTo(const Vec2& worldPoint)
{
    int percent = 0;
    // Without a bar length there is no percent to work out, so the value stays and nobody is
    // notified.
    if (!percentAt(worldPoint, &percent)) {
        return;
    }
    setPercent(percent);
    // Reported for every touch position handled, even when the whole percent is the same as
    // before.
    percentChangedEvent();
}

bool Slider::onTouchBegan(Touch* touch, Event* event)
{
    const bool hit = Widget::onTouchBegan(touch, event);
    if (hit) {
        // Pressing the ball off its centre already sets the percent from the finger's x, before
        // any movement.
        slideTo(_touchBeganPosition);
    }
    return hit;
}

// The ball follows the finger; the widget's own handling (MOVED events, highlight
// following the finger) is left out on purpose, so the drag ends as ENDED.
void Slider::onTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    slideTo(_touchMovePosition);
}

void Slider::onTouchEnded(Touch* touch, Event* event)
{
    Widget::onTouchEnded(touch, event);
}

void Slider::onTouchCancelled(Touch* touch, Event* event)
{
    Widget::onTouchCancelled(touch, event);
}

// Looks

void Slider::showBall(Sprite* ball)
{
    // A pressed or disabled ball without an image makes this true, which hides both special balls,
    // so exactly one of the three sprites is visible after each call.
    const bool normal = ball == _slidBallNormalRenderer || !hasImage(ball);
    _slidBallNormalRenderer->setVisible(normal);
    _slidBallPressedRenderer->setVisible(!normal && ball == _slidBallPressedRenderer);
    _slidBallDisabledRenderer->setVisible(!normal && ball == _slidBallDisabledRenderer);
}

void Slider::refreshBall()
{
    // Disabled wins over highlighted, so a disabled slider keeps its disabled ball even if the
    // highlight flag is set.
    if (!_bright) {
        onPressStateChangedToDisabled();
    } else if (_highlight) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

void Slider::onPressStateChangedToNormal()
{
    showBall(_slidBallNormalRenderer);
}

void Slider::onPressStateChangedToPressed()
{
    showBall(_slidBallPressedRenderer);
}

void Slider::onPressStateChangedToDisabled()
{
    showBall(_slidBallDisabledRenderer);
}

// Layout

void Slider::onSizeChanged()
{
    Widget::onSizeChanged();
    // Only marked here; several size changes before the next adaptRenderers cost a single fit.
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::adaptRenderers()
{
    // The bar goes first because it refreshes _barLength, which the progress step then uses
    // through setPercent.
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize()
{
    _barLength = _contentSize.width;
    fitRenderer(_barRenderer, _scale9Enabled, _barRenderer->getContentSize());
    // The ball's x is a fraction of _barLength, so a new length has to move it although the
    // percent is the same.
    setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize()
{
    if (_scale9Enabled) {
        if (!_ignoreSize) {
            // Stretched to the full size first, so the size read back is that of 100 percent; the
            // setPercent call at the end then narrows it. With a content size of 200 by 20 and 25
            // percent, it ends 50 by 20.
            static_cast<extension::Scale9Sprite*>(_progressBarRenderer)->setPreferredSize(_contentSize);
            _progressBarTextureSize = _progressBarRenderer->getContentSize();
        }
    } else if (_progressBarTextureSize.width <= 0.0f || _progressBarTextureSize.height <= 0.0f) {
        // No progress image yet: nothing to stretch, and no division by its size.
        _progressBarRenderer->setScale(1.0f);
        return;
    } else {
        // The scale is worked out from the whole image, not the cropped part, so it does not
        // depend on the percent.
        _progressBarRenderer->setScaleX(_contentSize.width / _progressBarTextureSize.width);
        _progressBarRenderer->setScaleY(_contentSize.height / _progressBarTextureSize.height);
    }
    _progressBarRenderer->setPosition(Vec2(0.0f, _contentSize.height / 2.0f));
    setPercent(_percent);
}

// Cloning

void Slider::copySpecialProperties(Widget* model)
{
    // A model of another type leaves this slider unchanged.
    auto* slider = dynamic_cast<Slider*>(model);
    if (slider == nullptr) {
        return;
    }
    _prevIgnoreSize = slider->_prevIgnoreSize;
    // Set before the images are loaded, so that they go straight into renderers of the right kind.
    setScale9Enabled(slider->_scale9Enabled);
    setCapInsetsBarRenderer(slider->_capInsetsBarRenderer);
    setCapInsetsProgressBarRenderer(slider->_capInsetsProgressBarRenderer);
    loadBarTexture(slider->_textureFile, slider->_barTexType);
    loadProgressBarTexture(slider->_progressBarTextureFile, slider->_progressBarTexType);
    loadSlidBallTextureNormal(slider->_slidBallNormalTextureFile, slider->_ballNTexType);
    loadSlidBallTexturePressed(slider->_slidBallPressedTextureFile, slider->_ballPTexType);
    loadSlidBallTextureDisabled(slider->_slidBallDisabledTextureFile, slider->_ballDTexType);
    // setPercent does not notify, so copying the value reaches no listener.
    setPercent(slider->_percent);
    // The clone reports to the same target as the model. Neither retains it, so it has to outlive
    // both or be cleared from them.
    _sliderEventListener = slider->_sliderEventListener;
    _sliderEventSelector = slider->_sliderEventSelector;
    _eventCallback = slider->_eventCallback;
}

} // namespace ui
} // namespace engine
