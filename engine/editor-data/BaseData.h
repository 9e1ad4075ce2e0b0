#pragma once

#include "engine/core/Color4B.h"
#include "engine/core/Ref.h"

namespace editor {

// The transform and colour of a bone pose or key frame. Angles are radians held as two
// skew angles (a pure rotation has skewX == -skewY); colour channels are 0..255.
class BaseData : public engine::Ref {
public:
    BaseData() = default;
    ~BaseData() override = default;

    virtual void copy(const BaseData* node);
    // This becomes to - from (position, scale, skew; colour when any of the three uses
    // it). With limit, skew differences are brought into [-pi, pi]; the target's extra
    // turns are added last.
    virtual void subtract(const BaseData* from, const BaseData* to, bool limit);
    virtual void setColor(const engine::Color4B& color);
    // Channels outside 0..255 are clamped.
    virtual engine::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenRotate = 0.0f;
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

} // namespace editor
