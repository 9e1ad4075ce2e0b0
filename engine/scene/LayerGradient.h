#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/Vec2.h"
#include "engine/scene/LayerColor.h"

namespace engine {

// A colour layer whose corners blend from a start colour (the node's colour) to an end
// colour along a direction vector.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    LayerGradient();
    ~LayerGradient() override;

    bool init() override;
    // Vector (0, -1): start colour on the top edge, end colour on the bottom edge.
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    std::string getDescription() const override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    // On: the vector is stretched so the corners reach the pure start and end colours.
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    void updateColor() override;
    // The setters' common step: the vertex colours are recomputed only on a change.
    template <class T>
    void changeAndRecolour(T& field, const T& value);

    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace engine
