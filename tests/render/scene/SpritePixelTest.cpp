/*
 * Draws sprites from small sheets whose quadrants have different colours and reads pixels back, so
 * a wrongly turned, flipped or placed picture shows as a wrong colour. SetUp writes one sheet with
 * plain and turned copies of the same images, and its frames must look alike on screen whether
 * drawn alone or through a batch. The later tests turn to loading: how a sheet finds its picture,
 * and whether sheets read ahead on other threads end up the same as sheets read on the spot. The
 * frame and texture caches are shared, so those tests reset them or use separate names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using engine::Sprite;
using engine::SpriteBatchNode;
using engine::SpriteFrameCache;
using engine::Vec2;
using spritetest::rgbNear;

// The sheet names no texture, so the picture is looked up as quads.png beside quads.plist. Frame
// sizes are given as the picture appears upright: wide-turned.png says {6,2} although it takes 2 x
// 6 in the sheet.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>plain.png</key>
        <dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{4,4}</string><key>rotated</key><false/></dict>
        <key>turned.png</key>
        <dict><key>frame</key><string>{{8,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{4,4}</string><key>rotated</key><true/></dict>
        <key>wide.png</key>
        <dict><key>frame</key><string>{{0,8},{6,2}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{6,2}</string><key>rotated</key><false/></dict>
        <key>wide-turned.png</key>
        <dict><key>frame</key><string>{{8,8},{6,2}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{6,2}</string><key>rotated</key><true/></dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>2</integer></dict>
</dict>
</plist>
)";

// The values index kRgb, so the two must keep the same order.
enum Colour { RED, GREEN, BLUE, YELLOW };
// One RGBA pixel for each of the four small sheets, so the colour on screen tells which picture a
// frame really uses.
const std::vector<uint8_t> kManyColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
const int kRgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// The 16 x 16 sheet: the 4 x 4 quadrant image plain at (0, 0) and turned at (8, 0),
// a 6 x 2 one plain at (0, 8) and turned (2 x 6 in the sheet) at (8, 8).
class SpritePixelTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        // Starts as transparent black, so sampling outside the placed images gives no colour that
        // could pass for a quadrant.
        std::vector<uint8_t> sheet(16 * 16 * 4, 0);
        const std::vector<uint8_t> square = spritetest::quadrantImage(4, 4);
        const std::vector<uint8_t> wide = spritetest::quadrantImage(6, 2);
        spritetest::blit(sheet, 16, square, 4, 4, 0, 0);
        spritetest::blit(sheet, 16, spritetest::turnedClockwise(square, 4, 4), 4, 4, 8, 0);
        spritetest::blit(sheet, 16, wide, 6, 2, 0, 8);
        // Turning swaps the sides, so the 6 x 2 image is copied as 2 wide and 6 high.
        spritetest::blit(sheet, 16, spritetest::turnedClockwise(wide, 6, 2), 2, 6, 8, 8);
        writePng("quads.png", 16, 16, sheet);
        writeText("quads.plist", kSheet);
        // The picture and the plist have to be on disk by now, because loading the sheet also
        // looks for its texture.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("quads.plist");
        ASSERT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("quads.plist"));
        // Nearest sampling keeps enlarged texels from blending with their neighbours, which would
        // tint the colours near quadrant borders. The assertion above guards the lookup, as the
        // texture is present only if the sheet loaded.
        engine::TextureCache::getInstance()->getTextureForKey("quads.png")->setAliasTexParameters();
    }

    // Quadrant centres of a w x h image drawn at scale 20 centred on (x, y), in the order
    // top-left, top-right, bottom-left, bottom-right.
    static std::vector<std::pair<int, int>> quadrantCentres(int x, int y, int w, int h)
    {
        // A quarter of the drawn size leads from the centre to the middle of a quadrant. For 6 x 2
        // at scale 20 this gives dx = 30 and dy = 10, and y grows upwards, so the top row adds dy.
        const int dx = w * 20 / 4;
        const int dy = h * 20 / 4;
        return {{x - dx, y + dy}, {x + dx, y + dy}, {x - dx, y - dy}, {x + dx, y - dy}};
    }

    // Four sheets, each naming its own picture of another colour, in a list where one is
    // repeated, one names no picture, one is missing and one is no sheet at all.
    std::vector<std::string> writeManySheets() const
    {
        // Builds a one-frame sheet that names its picture. The name has no folder, so it must be
        // resolved against the folder of the sheet.
        const auto sheetNaming = [](const std::string& frame, const std::string& picture) {
            return "<plist version=\"1.0\"><dict><key>frames</key><dict><key>" + frame
                + "</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>"
                  "<key>metadata</key><dict><key>format</key><integer>1</integer><key>textureFileName</key><string>"
                + picture + "</string></dict></dict></plist>";
        };
        std::vector<std::string> sheets;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "many/s" + std::to_string(i);
            std::vector<uint8_t> pixels;
            // Four equal pixels fill the 2 x 2 picture, so the place where it is sampled later
            // does not matter.
            for (int p = 0; p < 4; ++p) {
                pixels.insert(pixels.end(), kManyColours[i].begin(), kManyColours[i].end());
            }
            writePng(name + ".png", 2, 2, pixels);
            writeText(name + ".plist", sheetNaming("f" + std::to_string(i) + ".png", "s" + std::to_string(i) + ".png"));
            sheets.push_back(name + ".plist");
        }
        writeText("many/lost.plist", sheetNaming("lost.png", "nowhere.png"));
        // Sixty characters end inside the frame's name, after "cut.p", leaving the XML unclosed so
        // that parsing has to fail.
        writeText("many/cut.plist", sheetNaming("cut.png", "s0.png").substr(0, 60));
        // Inserted in front of s2, giving s0, s1, s1, lost, none, cut, s2, s3. The bad entries sit
        // in the middle to show that the sheets after them still load; many/none.plist is not
        // written at all.
        sheets.insert(sheets.begin() + 2, {"many/s1.plist", "many/lost.plist", "many/none.plist", "many/cut.plist"});
        return sheets;
    }

    // Taking the array by reference fixes its length at four, in the order quadrantCentres
    // returns.
    void expectQuadrants(int x, int y, int w, int h, const Colour (&expected)[4])
    {
        const auto centres = quadrantCentres(x, y, w, h);
        for (int i = 0; i < 4; ++i) {
            const int* rgb = kRgb[expected[i]];
            EXPECT_TRUE(rgbNear(pixelAtGL(centres[i].first, centres[i].second), rgb[0], rgb[1], rgb[2]))
                << "quadrant " << i << " at " << centres[i].first << "," << centres[i].second;
        }
    }
};

TEST_F(SpritePixelTest, FramesShowTheirQuadrantsRotatedOrNotAndFlipped)
{
    // Turned frames expect the same colours as plain ones. A horizontal flip swaps the columns and
    // a vertical flip swaps the rows as seen on screen, even where the picture lies turned in the
    // sheet and the flip has to act on the other texture axis.
    const struct {
        const char* frame;
        int w, h;
        bool flipX, flipY;
        Colour expected[4];
    } cases[] = {
        {"plain.png", 4, 4, false, false, {RED, GREEN, BLUE, YELLOW}},
        {"turned.png", 4, 4, false, false, {RED, GREEN, BLUE, YELLOW}},
        {"wide.png", 6, 2, false, false, {RED, GREEN, BLUE, YELLOW}},
        {"wide-turned.png", 6, 2, false, false, {RED, GREEN, BLUE, YELLOW}},
        {"plain.png", 4, 4, true, false, {GREEN, RED, YELLOW, BLUE}},
        {"turned.png", 4, 4, true, false, {GREEN, RED, YELLOW, BLUE}},
        {"wide-turned.png", 6, 2, false, true, {BLUE, YELLOW, RED, GREEN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " flipX " << c.flipX << " flipY " << c.flipY);
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(batched ? "batched" : "alone");
            Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
            ASSERT_NE(sprite, nullptr);
            // The content size is that of the upright picture, so a turned 6 x 2 frame still
            // reports 6 by 2.
            EXPECT_TRUE(
                sprite->getContentSize().equals(engine::Size(static_cast<float>(c.w), static_cast<float>(c.h))));
            sprite->setFlippedX(c.flipX);
            sprite->setFlippedY(c.flipY);
            sprite->setScale(20.0f);
            sprite->setPosition(Vec2(300, 250));
            engine::Node* root = engine::Node::create();
            if (batched) {
                // Sharing the sprite's own texture is what lets the batch draw it, as one batch
                // has one texture.
                SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sprite->getTexture());
                batch->addChild(sprite);
                root->addChild(batch);
            } else {
                root->addChild(sprite);
            }
            clear(0, 0, 0);
            renderFrame(root);
            // For wide.png the red quadrant is read at (270, 260). The probe that follows lies at
            // x = 363, just past the right edge at 300 + 60 = 360.
            expectQuadrants(300, 250, c.w, c.h, c.expected);
            // Nothing outside the sprite.
            EXPECT_TRUE(rgbNear(pixelAtGL(300 + c.w * 10 + 3, 250), 0, 0, 0));
            EXPECT_EQ(renderer->getDrawnBatches(), 1u);
        }
    }
}

TEST_F(SpritePixelTest, TwoHundredSpritesOfOneSheetTakeOneDrawCall)
{
    const char* frames[] = {"plain.png", "turned.png", "wide.png", "wide-turned.png"};
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "alone");
        engine::Node* root = engine::Node::create();
        engine::Node* parent = root;
        if (batched) {
            // A capacity of 0 starts at the default size, so the atlas must also grow on its way
            // to 200 quads.
            parent =
                SpriteBatchNode::createWithTexture(engine::TextureCache::getInstance()->getTextureForKey("quads.png"),
                    0);
            root->addChild(parent);
        }
        for (int i = 0; i < 200; ++i) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(frames[i % 4]);
            ASSERT_NE(sprite, nullptr);
            sprite->setScale(4.0f);
            // Twenty columns 40 apart and ten rows 48 apart. At scale 4 the largest frames are 24
            // wide or 16 high, so neighbours do not overlap and the pixels read below belong to
            // the first sprite.
            sprite->setPosition(Vec2(static_cast<float>(20 + (i % 20) * 40), static_cast<float>(20 + (i / 20) * 48)));
            // Three orders against four frames mix the drawing order, so neighbouring draws differ
            // in frame but share the texture.
            parent->addChild(sprite, i % 3);
        }
        clear(0, 0, 0);
        renderFrame(root);
        // Sprites outside a batch node must reach the same count, which means the renderer joins
        // draws that share texture and state. Six vertices per sprite are two triangles, 1200 in
        // all.
        EXPECT_EQ(renderer->getDrawnBatches(), 1u);
        EXPECT_EQ(renderer->getDrawnVertices(), 200u * 6u);
        // The first sprite (plain, scale 4) has red at its top-left quadrant.
        EXPECT_TRUE(rgbNear(pixelAtGL(16, 24), 255, 0, 0));
        // This point is 4 right of and 4 below the centre (20, 20), inside the bottom-right
        // quadrant.
        EXPECT_TRUE(rgbNear(pixelAtGL(24, 16), 255, 255, 0));
    }
}

TEST_F(SpritePixelTest, SheetTextureIsFoundNextToTheSheet)
{
    // Despite the variable's name there is a metadata entry; what it lacks is a texture name, so
    // the sheet's own path with .png is tried.
    const char* noMetadata = "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a.png</key><dict>"
                             "<key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>"
                             "<key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>";
    const char* named = "<plist version=\"1.0\"><dict><key>frames</key><dict><key>b.png</key><dict>"
                        "<key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>"
                        "<key>metadata</key><dict><key>format</key><integer>1</integer>"
                        "<key>textureFileName</key><string>items_hd.png</string></dict></dict></plist>";
    // The two pictures differ in width, 2 against 4, so the width of a frame's texture reveals
    // which file was chosen.
    writePng("ui/items.png", 2, 2, std::vector<uint8_t>(16, 255));
    writePng("ui/items_hd.png", 4, 4, std::vector<uint8_t>(64, 255));
    writeText("ui/items.plist", noMetadata);
    writeText("ui/hd.plist", named);
    writeText("ui/lost.plist", noMetadata);

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("ui/items.plist");
    cache->addSpriteFramesWithFile("ui/hd.plist");
    ASSERT_NE(cache->getSpriteFrameByName("a.png"), nullptr);
    ASSERT_NE(cache->getSpriteFrameByName("b.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a.png")->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(cache->getSpriteFrameByName("b.png")->getTexture()->getPixelsWide(), 4);

    // ui/lost.png does not exist: nothing is recorded, so the next call reads again.
    cache->addSpriteFramesWithFile("ui/lost.plist");
    EXPECT_TRUE(logged("ui/lost.png"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("ui/lost.plist"));
    // With the picture now in place the same call succeeds. Had the failed attempt been recorded
    // as loaded, this sheet could not be used again until the record was cleared.
    writePng("ui/lost.png", 2, 2, std::vector<uint8_t>(16, 255));
    cache->addSpriteFramesWithFile("ui/lost.plist");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/lost.plist"));
}

// Read here or read ahead on the decode threads, the sheets give the same frames.
TEST_F(SpritePixelTest, SheetsAddedTogetherMatchSheetsAddedOneByOne)
{
    // Every sheet read here, every sheet read ahead, or every other one (their textures
    // are then uploaded before the others').
    for (const int readAhead : {0, 1, 2}) {
        SCOPED_TRACE(readAhead == 0 ? "read here" : readAhead == 1 ? "read ahead" : "every other read ahead");
        // The caches and the log outlive a round of the loop. Without this reset, later rounds
        // would find the sheets loaded already, and old log lines would satisfy the checks for new
        // messages.
        SpriteFrameCache::destroyInstance();
        engine::TextureCache::getInstance()->removeAllTextures();
        testsupport::LogCapture::lines().clear();
        const std::vector<std::string> sheets = writeManySheets();
        // A picture already cached is not uploaded again.
        engine::Texture2D* cachedBefore = engine::TextureCache::getInstance()->addImage("many/s3.png");
        ASSERT_NE(cachedBefore, nullptr);

        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        if (readAhead == 1) {
            // Of the eight entries, many/none.plist has no file and s1 appears twice, which leaves
            // six. The cut sheet and the one without a picture count too, as their faults show
            // only after reading.
            EXPECT_EQ(cache->readSheetsAhead(sheets).size(), 6u) << "the missing sheet and the repeat are not begun";
        } else if (readAhead == 2) {
            std::vector<std::string> everyOther;
            // The odd places are s1, lost, cut and s3, so both good and broken sheets are found
            // among those read ahead.
            for (size_t i = 1; i < sheets.size(); i += 2) {
                everyOther.push_back(sheets[i]);
            }
            EXPECT_FALSE(cache->readSheetsAhead(everyOther).empty());
        }
        // One call takes up the sheets already begun and reads the others itself; from here on the
        // checks are the same for all three ways.
        cache->addSpriteFramesWithFiles(sheets);
        EXPECT_TRUE(logged("many/cut.plist"));
        // A sheet that cannot be parsed adds no frames and is not marked as loaded, yet it does
        // not stop the list.
        EXPECT_EQ(cache->getSpriteFrameByName("cut.png"), nullptr);
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("many/cut.plist"));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("many/s" + std::to_string(i) + ".plist"));
            engine::SpriteFrame* frame = cache->getSpriteFrameByName("f" + std::to_string(i) + ".png");
            ASSERT_NE(frame, nullptr);
            engine::Texture2D* texture =
                engine::TextureCache::getInstance()->getTextureForKey("many/s" + std::to_string(i) + ".png");
            ASSERT_NE(texture, nullptr);
            // Both caches must refer to one texture. A second copy would show the same colour on
            // screen but cost memory and keep the sprites from sharing a draw call.
            EXPECT_EQ(frame->getTexture(), texture);
            Sprite* sprite = Sprite::createWithSpriteFrame(frame);
            ASSERT_NE(sprite, nullptr);
            sprite->setScale(10.0f);
            // A 2 x 2 frame at scale 10 covers 20 x 20 around this point, so the pixel read at its
            // centre is well inside.
            sprite->setPosition(Vec2(20.0f, 20.0f));
            engine::Node* root = engine::Node::create();
            root->addChild(sprite);
            clear(0, 0, 0);
            renderFrame(root);
            EXPECT_TRUE(rgbNear(pixelAtGL(20, 20), kManyColours[i][0], kManyColours[i][1], kManyColours[i][2]));
        }
        EXPECT_EQ(cache->getSpriteFrameByName("f3.png")->getTexture(), cachedBefore);
        EXPECT_TRUE(logged("nowhere.png"));
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("many/lost.plist"));
        EXPECT_TRUE(logged("many/none.plist"));

        // Sheets already loaded are skipped; the texture cache gives each file once.
        EXPECT_TRUE(cache->readSheetsAhead({"many/s0.plist"}).empty());
        cache->addSpriteFramesWithFiles({"many/s0.plist"});
        // The result has an entry for each name passed, repeats included, so the second entry
        // exists and is the texture the frame already uses.
        EXPECT_EQ(cache->getSpriteFrameByName("f0.png")->getTexture(),
            engine::TextureCache::getInstance()->addImages({"many/s0.png", "many/s0.png"}).at(1));
    }
}

TEST_F(SpritePixelTest, ASheetReadAheadAndDroppedLeavesNothingBehind)
{
    const std::vector<std::string> sheets = writeManySheets();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The returned names identify the sheets really begun, and dropSheetsReadAhead needs them to
    // know what to give up.
    const std::vector<std::string> begun = cache->readSheetsAhead({sheets[0], sheets[1]});
    ASSERT_EQ(begun.size(), 2u);
    // Dropping must undo the reading completely: the sheet does not count as loaded and neither
    // picture turns up in the texture cache.
    cache->dropSheetsReadAhead(begun);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(sheets[0]));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("many/s0.png"), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("many/s1.png"), nullptr);

    // Begun again and left untaken when the cache goes: nothing leaks or waits forever.
    cache->readSheetsAhead({sheets[0]});
    cache->addSpriteFramesWithFiles({sheets[1]});
    EXPECT_NE(cache->getSpriteFrameByName("f1.png"), nullptr);
    // Reading ahead alone does not publish frames. Adding s1 must not bring in s0, which was begun
    // but has not been asked for.
    EXPECT_EQ(cache->getSpriteFrameByName("f0.png"), nullptr);
    // With s0 still begun, tearing down the cache has to settle that work itself, as nobody will
    // take it now.
    SpriteFrameCache::destroyInstance();
}

} // namespace
