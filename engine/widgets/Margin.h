#pragma once

namespace engine {
namespace ui {

// Space around a widget inside a layout; negative values move it the other way.
class Margin {
public:
    Margin() = default;
    Margin(float l, float t, float r, float b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    bool equals(const Margin& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

} // namespace ui
} // namespace engine
