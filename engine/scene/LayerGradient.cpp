/*
 * Fills a layer with a blend between two colours by giving the quad's four corners different
 * colours and leaving the interpolation to the inherited drawing. The start colour is the node's
 * own colour, so it follows cascades, while the end colour and both opacities are kept here. The
 * setters defined here go through changeAndRecolour, which ends in updateColor, where the corners
 * are computed.
 */
#include "engine/scene/LayerGradient.h"

#include <cmath>

#include "engine/core/StringUtils.h"

namespace engine {

namespace {

constexpr float kSqrt2 = 1.4142135f;

LayerGradient* createGradient(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new LayerGradient();
    if (layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

} // namespace

LayerGradient* LayerGradient::create()
{
    return createAutoreleased<LayerGradient>();
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return createGradient(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    return createGradient(start, end, vector);
}

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // These fields come first because LayerColor::initWithColor calls the virtual updateColor,
    // which reads them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The node's opacity is 255; the start's alpha lives in the start opacity.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const
{
    return formatString("<LayerGradient | Tag = %d>", _tag);
}

template <class T>
void LayerGradient::changeAndRecolour(T& field, const T& value)
{
    if (field == value) {
        return;
    }
    field = value;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& color)
{
    changeAndRecolour(_endColor, color);
}

void LayerGradient::setStartOpacity(uint8_t opacity)
{
    changeAndRecolour(_startOpacity, opacity);
}

void LayerGradient::setEndOpacity(uint8_t opacity)
{
    changeAndRecolour(_endOpacity, opacity);
}

void LayerGradient::setVector(const Vec2& vector)
{
    changeAndRecolour(_alongVector, vector);
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    changeAndRecolour(_compressedInterpolation, compressed);
}

void LayerGradient::updateColor()
{
    LayerColor::updateColor();

    const float h = _alongVector.getLength();
    // A zero vector has no direction to divide by; the corners keep the flat colour the base has
    // just written.
    if (h == 0.0f) {
        return;
    }
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Stretches u until |x| + |y| is the square root of two, so the weights below span the
        // full 0 to 1. For (0, -1) u becomes (0, -1.414): the lower corners get t = 0, the end
        // colour, and the upper ones t = 1, the start colour. Unstretched they would get about
        // 0.146 and 0.854.
        const float stretch = kSqrt2 / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * stretch, u.y * stretch);
    }

    // The node's opacity scales both ends: at 128, a start opacity of 255 gives an alpha of about
    // 0.5.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
        _startOpacity * opacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacity / 255.0f);

    const float twoC = 2.0f * kSqrt2;
    const float t[4] = {
        (kSqrt2 + u.x + u.y) / twoC, // lower-left
        (kSqrt2 - u.x + u.y) / twoC, // lower-right
        (kSqrt2 + u.x - u.y) / twoC, // upper-left
        (kSqrt2 - u.x - u.y) / twoC, // upper-right
    };
    for (int i = 0; i < 4; ++i) {
        _squareColors[i] = Color4F(end.r + (start.r - end.r) * t[i], end.g + (start.g - end.g) * t[i],
            end.b + (start.b - end.b) * t[i], end.a + (start.a - end.a) * t[i]);
    }
}

} // namespace engine
