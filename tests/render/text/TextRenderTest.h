#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "tests/support/GLTest.h"

namespace engine {
class FontAtlas;
struct LetterDefinition;
} // namespace engine

namespace texttest {

// Headless GL, a fresh Director at 850 x 510 with the 2D projection and a renderer
// that drawing code reaches through the render context, fresh texture and file
// caches, and a temporary folder for font files the test writes. Log lines are kept.
class TextRenderTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Absolute path of a file written into the temporary folder.
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    std::string writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const;

    // Clears to white, visits the node as a frame's root and renders.
    void renderOnWhite(engine::Node* root);
    // Draws the letter's rectangle of its page at (x, y) (design units, bottom-left
    // corner) on white; the count of pixels it darkened inside and outside its square.
    struct Ink {
        int inside = 0;
        int outside = 0;
    };
    Ink drawLetter(engine::FontAtlas& atlas, const engine::LetterDefinition& letter, int x = 100, int y = 100);
    // RGBA rows of a region in GL coordinates (bottom row first).
    std::vector<uint8_t> readRegion(int x, int y, int width, int height) const;

    static void drainPool();
    static bool logged(const std::string& text);
    static void clearLog();

    engine::Director* director = nullptr;
    std::unique_ptr<engine::Renderer> renderer;

private:
    std::string _dir;
};

} // namespace texttest
