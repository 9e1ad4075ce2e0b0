#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/GLTest.h"

namespace widgetrender {

// Headless GL, a fresh Director at 850 x 510 with the 2D projection and a running
// scene, a renderer reached through the render context, a resource folder of its own,
// fresh texture and sprite-frame caches, one touch point and the log collected.
class WidgetRenderTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes RGBA rows (top row first) as a PNG in the resource folder.
    void writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const;
    void writeText(const std::string& name, const std::string& text) const;

    // Clears to the colour, visits the scene as a frame and renders it.
    void renderScene(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);
    // Pixel at design coordinates (origin bottom-left, y up).
    std::array<uint8_t, 4> pixelAtGL(int x, int y) const;
    // Saves the frame buffer as a PNG (for looking at a test's picture).
    void saveFrame(const std::string& path) const;
    static void drainPool();
    static bool logged(const std::string& text);

    // One touch phase at a point in GL coordinates.
    void touch(engine::EventTouch::Phase phase, float x, float y);
    void tap(float x, float y);

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    std::unique_ptr<engine::Renderer> renderer;

private:
    std::string _dir;
    int _previousFormat = 0;
    engine::Touch* _touch = nullptr;
};

// Each channel within tolerance of the expected RGB.
::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance = 2);

// RGBA rows of a width x height image filled by a function of the pixel (x, y from the top left).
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
