/*
 * Holds a width and height pair whose arithmetic works component by component and returns a new
 * value.
 */
#pragma once

namespace engine {

class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    static const Size ZERO;

    constexpr Size() = default;
    constexpr Size(float widthValue, float heightValue)
        : width(widthValue)
        , height(heightValue)
    {
    }

    void setSize(float widthValue, float heightValue)
    {
        width = widthValue;
        height = heightValue;
    }

    constexpr Size operator+(const Size& other) const { return Size(width + other.width, height + other.height); }
    // Nothing is clamped: a width of 2 minus a width of 5 gives -3.
    constexpr Size operator-(const Size& other) const { return Size(width - other.width, height - other.height); }
    constexpr Size operator*(float factor) const { return Size(width * factor, height * factor); }
    // No check for 0: the float division gives inf or NaN.
    constexpr Size operator/(float divisor) const { return Size(width / divisor, height / divisor); }

    // Both components closer than FLT_EPSILON (strictly).
    bool equals(const Size& other) const;
};

// Defined out here because Size is still incomplete inside its own body; inline lets each
// including source share one definition.
inline constexpr Size Size::ZERO{0.0f, 0.0f};

} // namespace engine
