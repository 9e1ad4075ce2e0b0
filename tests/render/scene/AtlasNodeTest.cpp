/*
 * Checks how an atlas node divides its texture into a grid, how opacity affects its displayed
 * colour, and how its quads reach the screen. Tests write a small PNG, load it through the texture
 * cache and build nodes on the resulting texture. TileRow supplies the quads for the drawing test:
 * it maps a list of cell numbers to texture coordinates and writes them into the inherited atlas.
 * Pixels read after a rendered frame then show which cell landed where.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AtlasNode.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using engine::AtlasNode;
using engine::Color3B;
using engine::Texture2D;
using spritetest::rgbNear;

// A row of tiles: tile i of the text shows grid cell text[i] (row-major), each
// item-sized, from the node's origin to the right.
class TileRow : public AtlasNode {
public:
    // The atlas gets one quad per cell, so each index used by updateAtlasValues fits. A node that
    // fails to initialise is deleted at once; a good one goes to the autorelease pool, so the
    // caller must not release it.
    static TileRow* create(Texture2D* texture, int tileSize, const std::vector<int>& cells)
    {
        auto* row = new TileRow();
        row->_cells = cells;
        if (!row->initWithTexture(texture, tileSize, tileSize, static_cast<int>(cells.size()))) {
            delete row;
            return nullptr;
        }
        row->updateAtlasValues();
        row->autorelease();
        return row;
    }

    // On a 4x4 texture with 2x2 tiles, cell 3 is column 1, row 1, which gives left 0.5, right 1,
    // top 0.5 and bottom 1. As the first entry it spans x 0 to 2. A list with cells needs
    // _itemsPerRow above zero, because it is the divisor.
    void updateAtlasValues() override
    {
        const Texture2D* texture = getTexture();
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        for (size_t i = 0; i < _cells.size(); ++i) {
            const int column = _cells[i] % _itemsPerRow;
            const int row = _cells[i] / _itemsPerRow;
            const float left = static_cast<float>(column * _itemWidth) / w;
            const float right = static_cast<float>((column + 1) * _itemWidth) / w;
            const float top = static_cast<float>(row * _itemHeight) / h;
            const float bottom = static_cast<float>((row + 1) * _itemHeight) / h;
            const float x1 = static_cast<float>(i) * _itemWidth;
            const float x2 = x1 + _itemWidth;
            const float y2 = static_cast<float>(_itemHeight);
            engine::TexturedQuad quad{};
            // Texture rows count down from the top while node y grows upward, so the lower
            // vertices take the larger coordinate.
            quad.bl = {engine::Vec3(x1, 0, 0), engine::Color4B::WHITE, engine::Tex2F(left, bottom)};
            quad.br = {engine::Vec3(x2, 0, 0), engine::Color4B::WHITE, engine::Tex2F(right, bottom)};
            quad.tl = {engine::Vec3(x1, y2, 0), engine::Color4B::WHITE, engine::Tex2F(left, top)};
            quad.tr = {engine::Vec3(x2, y2, 0), engine::Color4B::WHITE, engine::Tex2F(right, top)};
            _textureAtlas->updateQuad(&quad, static_cast<ssize_t>(i));
        }
    }

private:
    std::vector<int> _cells;
};

class AtlasNodeTest : public spritetest::SpriteRenderTest {
protected:
    Texture2D* texture(const char* name, int w, int h, const std::vector<uint8_t>& rgba)
    {
        writePng(name, w, h, rgba);
        return engine::TextureCache::getInstance()->addImage(name);
    }
};

TEST_F(AtlasNodeTest, GridOfTilesFromTheTextureSize)
{
    Texture2D* wide = texture("wide.png", 512, 128, std::vector<uint8_t>(512 * 128 * 4, 255));
    ASSERT_NE(wide, nullptr);
    // The grid is texture size over tile size, rounded down: 512/16 = 32 and 128/32 = 4. At scale
    // 2 the texture counts as 256x64, giving 16 and 2, unless the scale is ignored. A zero tile
    // size gives an empty grid, and a tile 600 wide fits no column while 128/7 still gives 18
    // rows.
    const struct {
        float scale;
        bool ignore;
        int tileW, tileH;
        int perRow, perColumn;
    } cases[] = {
        {1.0f, false, 16, 32, 32, 4},
        {2.0f, false, 16, 32, 16, 2},
        {2.0f, true, 16, 32, 32, 4},
        {1.0f, false, 0, 0, 0, 0},
        {1.0f, false, 600, 7, 0, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " ignore " << c.ignore << " tile " << c.tileW << "x"
                                        << c.tileH);
        director->setContentScaleFactor(c.scale);
        auto* node = new AtlasNode();
        node->setIgnoreContentScaleFactor(c.ignore);
        // The quad count is independent of the grid: three quads are expected even where no tile
        // fits.
        ASSERT_TRUE(node->initWithTexture(wide, c.tileW, c.tileH, 3));
        EXPECT_EQ(node->getItemsPerRow(), c.perRow);
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn);
        EXPECT_EQ(node->getQuadsToDraw(), 3);
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 3);
        node->release();
    }
    // The director is shared, so the scale goes back to one before the remaining checks.
    director->setContentScaleFactor(1.0f);

    auto* empty = new AtlasNode();
    EXPECT_FALSE(empty->initWithTexture(nullptr, 8, 8, 1));
    empty->release();
    EXPECT_EQ(AtlasNode::create("missing.png", 8, 8, 1), nullptr);
    EXPECT_TRUE(logged("missing.png"));
}

// The displayed colour is the set colour times opacity/255: at 128, 100 becomes 50, and at 51, 255
// becomes 51 and 100 becomes 20. getColor keeps returning the colour as set.
TEST_F(AtlasNodeTest, ColourIsPremultipliedByOpacityWhileAsked)
{
    Texture2D* tiles = texture("tiles.png", 4, 4, spritetest::quadrantImage());
    AtlasNode* node = AtlasNode::create("tiles.png", 2, 2, 4);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(tiles->hasPremultipliedAlpha());
    EXPECT_TRUE(node->isOpacityModifyRGB());
    EXPECT_EQ(node->getBlendFunc(), engine::BlendFunc::PREMULTIPLIED_ALPHA);

    node->setOpacity(128);
    node->setColor(Color3B(255, 100, 0));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(128, 50, 0));
    EXPECT_EQ(node->getColor(), Color3B(255, 100, 0));
    // Full opacity brings back the exact colour, so scaling must start from the stored colour and
    // not from the darkened one.
    node->setOpacity(255);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(255, 100, 0));
    node->setOpacity(51);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(51, 20, 0));

    // Opacity is still 51 here, yet the displayed colour returns to full at once, and the later
    // opacity change leaves it alone.
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->getColor(), Color3B(255, 100, 0));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(255, 100, 0));
    node->setOpacity(128);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(255, 100, 0));
}

TEST_F(AtlasNodeTest, TilesDrawWithOneQuadCommand)
{
    Texture2D* tiles = texture("tiles.png", 4, 4, spritetest::quadrantImage());
    // Tiles are enlarged ten times, and linear filtering would mix neighbouring cells across their
    // edges.
    tiles->setAliasTexParameters();
    // Cells: 0 red, 1 green, 2 blue, 3 yellow; shown yellow, red, blue, green.
    TileRow* row = TileRow::create(tiles, 2, {3, 0, 2, 1});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getItemsPerRow(), 2);
    // Each 2-unit tile becomes 20 pixels wide, so the row covers x 100 to 180. The samples at 110,
    // 130, 150 and 170 are tile centres, and 190 lies past the end.
    row->setScale(10.0f);
    row->setPosition(engine::Vec2(100, 100));
    clear(0, 0, 0);
    renderFrame(row);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_TRUE(rgbNear(pixelAtGL(110, 110), 255, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(130, 110), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(150, 110), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(170, 110), 0, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(190, 110), 0, 0, 0));

    // Fewer quads to draw than the atlas holds; more is limited to the atlas.
    row->setQuadsToDraw(2);
    // Without this clear, the tiles of the previous frame would still be seen where nothing is
    // drawn now.
    clear(0, 0, 0);
    renderFrame(row);
    EXPECT_TRUE(rgbNear(pixelAtGL(130, 110), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(150, 110), 0, 0, 0));
    row->setQuadsToDraw(1000);
    clear(0, 0, 0);
    renderFrame(row);
    EXPECT_TRUE(rgbNear(pixelAtGL(170, 110), 0, 255, 0));
}

} // namespace
