/*
 * Draws a progress bar with a single child renderer, a plain sprite or a nine-slice one, and swaps
 * it when nine-slice is switched. Loading an image records its size, fits the renderer and so
 * gives the bar its length; a percent is refused until that length is above zero. Percent,
 * direction and size changes then adjust the renderer's cut or preferred size, its anchor and its
 * position. The nine-slice flag must match the renderer's real class, since the casts here rely on
 * it.
 */
#include "engine/widgets/LoadingBar.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("LoadingBar", &LoadingBar::createInstance);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

LoadingBar* LoadingBar::create()
{
    return createAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage)
{
    return createAutoreleased<LoadingBar>(textureName, percentage);
}

LoadingBar::LoadingBar() = default;

LoadingBar::~LoadingBar() = default;

bool LoadingBar::init()
{
    return Widget::init();
}

bool LoadingBar::init(const std::string& textureName, float percentage)
{
    if (!Widget::init()) {
        return false;
    }
    // The image comes first: loading it sets the length, and setPercent refuses a value while the
    // length is zero.
    loadTexture(textureName);
    setPercent(percentage);
    return true;
}

void LoadingBar::initRenderer()
{
    _barRenderer = Sprite::create();
    addProtectedChild(_barRenderer, kRendererZ, kRendererTag);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType type)
{
    if (texture.empty()) {
        return;
    }
    _renderBarTexType = type;
    _textureFile = texture;
    loadRendererTexture(_barRenderer, _scale9Enabled, texture, type, _capInsets);
    // Read after the load, because the fit below takes its scales and the length from it. The
    // dirty flag at the end has the fit repeated in adaptRenderers, after the widget's own size
    // was updated.
    _barRendererTextureSize = _barRenderer->getContentSize();
    applyDirection();
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
    _barRendererAdaptDirty = true;
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    // Flag and renderer change together, as the casts go by the flag. The new renderer starts
    // without image, insets or cut, so they are set again; loading shows the image whole, which is
    // why the percent comes last.
    _scale9Enabled = enabled;
    removeProtectedChild(_barRenderer);
    _barRenderer = createImageRenderer(_scale9Enabled);
    // Anchored even when there is no image to load yet.
    applyDirection();
    loadTexture(_textureFile, _renderBarTexType);
    addProtectedChild(_barRenderer, kRendererZ, kRendererTag);
    switchAdaptModeForNineSlice(_scale9Enabled, _prevIgnoreSize);
    setCapInsets(_capInsets);
    if (_totalLength > 0.0f) {
        applyPercent();
    }
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_barRenderer)->setCapInsets(capInsets);
    }
}

void LoadingBar::setDirection(Direction direction)
{
    if (direction != Direction::LEFT && direction != Direction::RIGHT) {
        log("LoadingBar: direction %d is unknown; the bar keeps its direction", static_cast<int>(direction));
        return;
    }
    if (_direction == direction) {
        return;
    }
    _direction = direction;
    // Anchor and position go together: on a 200 wide bar growing from the right, anchor 1 and x =
    // 200 keep the right end still while the bar shrinks.
    applyDirection();
    placeRenderer();
}

void LoadingBar::applyDirection()
{
    const bool fromRight = _direction == Direction::RIGHT;
    _barRenderer->setAnchorPoint(Vec2(fromRight ? 1.0f : 0.0f, 0.5f));
    if (!_scale9Enabled) {
        static_cast<Sprite*>(_barRenderer)->setFlippedX(fromRight);
    }
}

void LoadingBar::placeRenderer()
{
    const float x = _direction == Direction::RIGHT ? _totalLength : 0.0f;
    _barRenderer->setPosition(Vec2(x, _contentSize.height / 2.0f));
}

void LoadingBar::setPercent(float percent)
{
    // Written so that NaN is refused too.
    if (!(percent >= 0.0f && percent <= 100.0f)) {
        log("LoadingBar: percent %g is outside 0..100; the bar keeps %g", static_cast<double>(percent),
            static_cast<double>(_percent));
        return;
    }
    if (_totalLength <= 0.0f) {
        log("LoadingBar: percent %g set before the bar has a length; ignored", static_cast<double>(percent));
        return;
    }
    _percent = percent;
    applyPercent();
}

void LoadingBar::applyPercent()
{
    const float fraction = _percent / 100.0f;
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_barRenderer)
            ->setPreferredSize(Size(fraction * _totalLength, _contentSize.height));
        return;
    }
    // The sprite shows the left part of its image; its scale stretches that part.
    auto* sprite = static_cast<Sprite*>(_barRenderer);
    Rect rect = sprite->getTextureRect();
    // The scale stays as it is. An 80 wide image on a 200 wide bar has scale 2.5; at 25 percent
    // the cut is 20 wide and shows as 50.
    rect.size.width = _barRendererTextureSize.width * fraction;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreContentAdaptUnlessNineSlice(_scale9Enabled, ignore, _prevIgnoreSize);
}

void LoadingBar::onSizeChanged()
{
    Widget::onSizeChanged();
    // Only marks the fit as due; adaptRenderers does it, once for several size changes in between.
    _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers()
{
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
}

void LoadingBar::barRendererScaleChangedWithSize()
{
    if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        // The widget's width is the length now and the image is stretched to it: 80 x 10 in a 200
        // x 20 widget gets scales 2.5 and 2.
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            static_cast<extension::Scale9Sprite*>(_barRenderer)
                ->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
        } else if (_barRendererTextureSize.width <= 0.0f || _barRendererTextureSize.height <= 0.0f) {
            // An image without area would mean a division by zero in the scales below.
            _barRenderer->setScale(1.0f);
            return;
        } else {
            _barRenderer->setScaleX(_contentSize.width / _barRendererTextureSize.width);
            _barRenderer->setScaleY(_contentSize.height / _barRendererTextureSize.height);
        }
    }
    placeRenderer();
}

void LoadingBar::copySpecialProperties(Widget* model)
{
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (bar == nullptr) {
        return;
    }
    _prevIgnoreSize = bar->_prevIgnoreSize;
    // The renderer's kind is settled before the image loads into it, and the percent follows the
    // image because loading shows it whole.
    setScale9Enabled(bar->_scale9Enabled);
    loadTexture(bar->_textureFile, bar->_renderBarTexType);
    setCapInsets(bar->_capInsets);
    if (_totalLength > 0.0f) {
        setPercent(bar->_percent);
    } else {
        // A bar without an image has nothing to show it on yet; it still reads the same.
        _percent = bar->_percent;
    }
    setDirection(bar->_direction);
}

} // namespace ui
} // namespace engine
