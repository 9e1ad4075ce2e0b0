#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace spritetest {

// The shared render fixture, with a resource folder of its own and fresh texture and
// sprite-frame caches; textures from PNG files keep RGBA8888.
class SpriteRenderTest : public testsupport::RenderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes RGBA rows (top row first) as a PNG in the resource folder.
    void writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const;
    void writeText(const std::string& name, const std::string& text) const;
    std::string resourceDir() const { return _folder.path(); }

private:
    testfiles::TempDir _folder;
    int _previousFormat = 0;
};

// Each channel within tolerance of the expected RGB.
::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance = 2);

// An image of four equal quadrants, RGBA rows top first: red top-left, green
// top-right, blue bottom-left, yellow bottom-right. Width and height are even.
std::vector<uint8_t> quadrantImage(int width = 4, int height = 4);
// The image turned 90 degrees clockwise, as sheet packers store rotated frames.
std::vector<uint8_t> turnedClockwise(const std::vector<uint8_t>& rgba, int width, int height);
// Copies an image into a larger one at (x, y) (rows top first).
void blit(std::vector<uint8_t>& target, int targetWidth, const std::vector<uint8_t>& source, int width, int height,
    int x, int y);

} // namespace spritetest
