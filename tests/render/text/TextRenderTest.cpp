/*
 * Base for tests that draw text and judge it by the pixels. Each test runs between two resets of
 * the texture and file singletons, so no image or looked-up path carries over to the next one.
 * Drawing goes through renderOnWhite and reading back through readRegion. drawLetter joins the
 * two, cutting one letter out of its atlas page and counting what it darkens. The count of
 * FreeType holders must be back at zero once teardown has released everything.
 */
#include "tests/render/text/TextRenderTest.h"

#include <GLES2/gl2.h>

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FreeTypeLibrary.h"
#include "hostkit/PngWriter.h"

namespace texttest {

namespace {

void resetCaches()
{
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

} // namespace

void TextRenderTest::SetUp()
{
    // A fatal failure here leaves SetUp before the base fixture is set up, and gtest then skips
    // the test body.
    ASSERT_FALSE(_folder.path().empty()) << "no temporary folder";
    resetCaches();
    RenderFixture::SetUp();
}

void TextRenderTest::TearDown()
{
    // The order matters: the pool, the caches and the base fixture let go first, so the holder
    // count below sees only fonts that something else still keeps.
    drainPool();
    resetCaches();
    RenderFixture::TearDown();
    EXPECT_EQ(engine::FreeTypeLibrary::getHolderCount(), 0) << "a font outlived its test";
}

std::string TextRenderTest::writeFile(const std::string& name, const std::string& bytes) const
{
    return _folder.write(name, bytes);
}

std::string TextRenderTest::writePng(const std::string& name, int width, int height,
    const std::vector<uint8_t>& rgba) const
{
    const std::string path = _folder.fileInNewFolders(name);
    EXPECT_TRUE(hostkit::writePng(path, width, height, rgba)) << name;
    return path;
}

void TextRenderTest::renderOnWhite(engine::Node* root)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderFrame(root);
}

TextRenderTest::Ink TextRenderTest::drawLetter(engine::FontAtlas& atlas, const engine::LetterDefinition& letter, int x,
    int y)
{
    Ink ink;
    engine::Texture2D* page = atlas.getTexture(letter.page);
    if (page == nullptr) {
        ADD_FAILURE() << "no page " << letter.page;
        return ink;
    }
    engine::Sprite* sprite =
        engine::Sprite::createWithTexture(page, engine::Rect(letter.u, letter.v, letter.width, letter.height));
    sprite->setAnchorPoint(engine::Vec2::ZERO);
    sprite->setPosition(static_cast<float>(x), static_cast<float>(y));
    renderOnWhite(sprite);
    // A margin of 8 pixels around the letter's square.
    const int w = static_cast<int>(letter.width);
    const int h = static_cast<int>(letter.height);
    const std::vector<uint8_t> pixels = readRegion(x - 8, y - 8, w + 16, h + 16);
    for (int row = 0; row < h + 16; ++row) {
        for (int column = 0; column < w + 16; ++column) {
            // The region is w + 16 pixels wide, 4 bytes each: with w = 10, row 8 and column 8 give
            // pixel 8 * 26 + 8 = 216, so red is byte 864.
            const uint8_t red = pixels[(static_cast<size_t>(row) * (w + 16) + column) * 4];
            // On white paper a low red value means ink. Anything above 200 passes as paper, so the
            // faintest edge pixels are not counted.
            if (red > 200) {
                continue;
            }
            const bool in = row >= 8 && row < 8 + h && column >= 8 && column < 8 + w;
            (in ? ink.inside : ink.outside) += 1;
        }
    }
    return ink;
}

std::vector<uint8_t> TextRenderTest::readRegion(int x, int y, int width, int height) const
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Rows must lie end to end, as the buffer has room for width * height * 4 bytes and no
    // padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace texttest
