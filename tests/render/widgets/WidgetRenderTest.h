#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"
#include "engine/scene/Scene.h"
#include "tests/support/SpriteRenderTest.h"

namespace widgetrender {

using spritetest::rgbNear;

// The sprite render fixture with a running scene and one touch point fed through the
// Director's dispatcher.
class WidgetRenderTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears to the colour and draws the scene as a frame.
    void renderScene(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);

    // One touch phase at a point in GL coordinates.
    void touch(engine::EventTouch::Phase phase, float x, float y);
    void tap(float x, float y);

    // (x, y, r, g, b) expectations over one rendered frame.
    struct Probe {
        int x, y, r, g, b;
    };
    void expectPixels(const std::vector<Probe>& probes) const;

    // The game font's full path (the resource folder of these tests is a temporary one).
    static std::string gameFontPath();

    engine::Scene* scene = nullptr;

private:
    engine::Touch* _touch = nullptr;
};

// RGBA rows of a width x height image, each pixel from a function of (x, y) counted from the top left.
template <class ColourOf>
std::vector<uint8_t> makeImage(int width, int height, ColourOf colourOf)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 4> c = colourOf(x, y);
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    }
    return rgba;
}

inline std::vector<uint8_t> solidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    return makeImage(width, height, [=](int, int) { return std::array<uint8_t, 4>{r, g, b, 255}; });
}

} // namespace widgetrender
