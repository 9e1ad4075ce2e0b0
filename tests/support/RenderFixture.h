#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "tests/support/GLTest.h"
#include "tests/support/LogCapture.h"

namespace testsupport {

// Frames drawn the way the Director draws them, into the shared headless surface: a
// fresh Director at 850 x 510 with the 2D projection and its own renderer, set up for
// GL. Log lines are collected (afresh with every Director). When a test fails, the last
// frame is saved as a PNG in the build folder's test-output/ and its path printed.
class RenderFixture : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh Director whose renderer uses vertex array objects or not.
    void restartDirector(bool useVAO);
    // Colour, stencil and depth cleared; the colour as bytes.
    static void clear(uint8_t r, uint8_t g, uint8_t b);
    // Visits the node as the root of a frame and renders the queue.
    void renderFrame(engine::Node* root);
    // Pixel at design coordinates (origin bottom-left, y up).
    std::array<uint8_t, 4> pixelAtGL(int x, int y) const;
    static void drainPool();
    // Saves what the surface shows in test-output/ for a person to look at; the path.
    std::string screenshot(const std::string& fileName) const;

    // Whether a line logged since the Director started holds the text.
    bool logged(const std::string& text) const { return _log->contains(text); }
    static const std::vector<std::string>& logLines() { return LogCapture::lines(); }
    static void clearLog() { LogCapture::lines().clear(); }

    // The whole frame against tests/render/golden/<name>.png, each channel within the
    // tolerance. With SAVLEN_REWRITE_GOLDENS=1 in the environment the frame becomes the
    // golden instead. A mismatch saves the frame and a map of the differing pixels in
    // test-output/.
    void expectMatchesGolden(const std::string& name, int tolerance);

    engine::Director* director = nullptr;
    // The Director's.
    engine::Renderer* renderer = nullptr;

private:
    std::unique_ptr<LogCapture> _log;
};

// Each channel within tolerance of the expected RGB.
::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance = 1);

// RGBA rows, top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// How an image differs from a golden one: the pixels with a channel off by more than
// the tolerance, and a map of them (white where they differ, the golden dimmed elsewhere).
struct ImageDifference {
    bool sameSize = false;
    int differingPixels = 0;
    int largestChannelDifference = 0;
    int firstX = -1;
    int firstY = -1;
    RgbaImage map;
};
ImageDifference compareImages(const RgbaImage& actual, const RgbaImage& golden, int tolerance);

// SAVLEN_REWRITE_GOLDENS is set (and not "0"): the frames become the goldens.
bool rewritingGoldens();
// A PNG file as RGBA rows; false (and nothing changed) when it cannot be read.
bool readPng(const std::string& path, RgbaImage& image);
// Where tests leave files for a person to look at: the build folder's test-output/.
std::string testOutputPath(const std::string& fileName);

} // namespace testsupport
