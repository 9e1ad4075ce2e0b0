#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace engine {
class FontAtlas;
struct LetterDefinition;
} // namespace engine

namespace texttest {

// The shared render fixture with fresh texture and file caches and a temporary folder
// for font files the test writes. No font may outlive its test.
class TextRenderTest : public testsupport::RenderFixture {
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

private:
    testfiles::TempDir _folder;
};

} // namespace texttest
