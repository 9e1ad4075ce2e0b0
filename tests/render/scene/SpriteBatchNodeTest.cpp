/*
 * Checks how a batch node keeps three things in step: its tree of sprites, its flat list of
 * descendants and the quads of its texture atlas. Most tests fill a batch with sprites told apart
 * by their texture rectangle, change the tree, and read the quad order back through atlasMarks.
 * Sorting and transform changes reach the atlas when sortAllChildren or updateTransform is called,
 * so tests call these before looking, while a colour change is expected there without such a call.
 * Other tests cover blending, rejected nodes, lifetimes and an invisible batch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using engine::BlendFunc;
using engine::Rect;
using engine::Sprite;
using engine::SpriteBatchNode;
using engine::Texture2D;
using engine::Vec2;
using engine::Vec3;

class SpriteBatchNodeTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        // Opaque white reads the same with or without premultiplied alpha, so colours seen in the
        // tests come from the sprites and not from the sheet.
        writePng("sheet.png", 64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        sheet = engine::TextureCache::getInstance()->addImage("sheet.png");
        // A fatal assertion, since the tests hand this pointer straight to the batch and sprite
        // factories.
        ASSERT_NE(sheet, nullptr);
    }

    // A sprite of the sheet whose rectangle tells it apart: (index, 0, 1, 1).
    Sprite* marked(int index) const
    {
        return Sprite::createWithTexture(sheet, Rect(static_cast<float>(index), 0, 1, 1));
    }

    // The rectangle marks of the atlas quads, from their left texture coordinate.
    static std::vector<int> atlasMarks(SpriteBatchNode* batch)
    {
        std::vector<int> marks;
        const engine::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
        for (ssize_t i = 0; i < batch->getTextureAtlas()->getTotalQuads(); ++i) {
            // The sheet is 64 wide, so mark 7 is stored as u = 7 / 64; multiplying gives about 7,
            // and the added 0.5 makes the cast round to nearest instead of dropping to 6 on a
            // small float error.
            marks.push_back(static_cast<int>(quads[i].bl.texCoords.u * 64.0f + 0.5f));
        }
        return marks;
    }

    // Returned by value, so a list taken before a change to the batch keeps its old contents.
    static std::vector<Sprite*> descendants(SpriteBatchNode* batch) { return batch->getDescendants(); }

    // Filled by SetUp from the texture cache; the tests neither retain nor release it.
    Texture2D* sheet = nullptr;
};

TEST_F(SpriteBatchNodeTest, AtlasGrowsByAThirdFromTheDefaultCapacity)
{
    // A requested capacity of 0 selects the default, which the next checks show to be 29.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i) {
        batch->addChild(marked(i));
    }
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // The 30th sprite does not fit in 29 slots. The new capacity agrees with (29 + 1) * 4 / 3 = 40
    // in whole numbers.
    batch->addChild(marked(29));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
    // Eleven more sprites make 41, one above 40, and (40 + 1) * 4 / 3 = 54 once the fraction is
    // dropped.
    for (int i = 30; i < 41; ++i) {
        batch->addChild(marked(i));
    }
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54);
    const std::vector<Sprite*> listed = descendants(batch);
    // Growth must not disturb the pairing of list and atlas: the sprite at place i of the list
    // owns quad i.
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i]->getAtlasIndex(), static_cast<ssize_t>(i));
    }
}

TEST_F(SpriteBatchNodeTest, SortingPutsNegativeChildrenBeforeTheirParent)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* first = marked(1);
    Sprite* parent = marked(2);
    Sprite* below = marked(3);
    Sprite* above = marked(4);
    batch->addChild(first, 0);
    batch->addChild(parent, 1);
    // Children added while the parent is batched join the batch.
    parent->addChild(above, 1);
    // Added after its sibling although its order is lower, so that arrival order and sorted order
    // differ. Until a sort runs, the quads stay as they arrived: 1, 2, 4, 3.
    parent->addChild(below, -1);
    EXPECT_EQ(above->getBatchNode(), batch);
    EXPECT_EQ(atlasMarks(batch), (std::vector<int>{1, 2, 4, 3}));

    batch->sortAllChildren();
    EXPECT_EQ(atlasMarks(batch), (std::vector<int>{1, 3, 2, 4}));
    // The sorted order is a walk of the tree: children below zero, then the parent itself, then
    // the other children, with the whole subtree kept together after first.
    const std::vector<Sprite*> order{first, below, parent, above};
    EXPECT_EQ(descendants(batch), order);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->getAtlasIndex(), static_cast<ssize_t>(i));
        // Sorting also sets the arrival counters back to zero, for nested sprites as well as for
        // direct children.
        EXPECT_EQ(order[i]->getOrderOfArrival(), 0);
    }

    // Reordering a batched child re-sorts the batch at its next sort.
    first->setLocalZOrder(5);
    // With order 5, first now follows parent, which has order 1, and parent's whole subtree goes
    // ahead of it: 3, 2, 4, then 1.
    batch->sortAllChildren();
    EXPECT_EQ(atlasMarks(batch), (std::vector<int>{3, 2, 4, 1}));
    // The order moves from -1 to 2, so this child crosses its parent and also passes its sibling
    // at 1. It still precedes first, because orders are compared among siblings and not across the
    // batch.
    below->setLocalZOrder(2);
    batch->sortAllChildren();
    EXPECT_EQ(atlasMarks(batch), (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(SpriteBatchNodeTest, RemovingMovesLaterQuadsDownAndFreesTheSprite)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* sprites[3] = {marked(1), marked(2), marked(3)};
    for (Sprite* sprite : sprites) {
        batch->addChild(sprite);
    }
    Sprite* grandchild = marked(4);
    sprites[0]->addChild(grandchild);
    // The extra reference keeps this sprite, and the grandchild it holds, readable after the batch
    // has let go of it.
    sprites[0]->retain();

    // Two of the four quads leave, the sprite's own and its grandchild's. The remaining sprites
    // must move to indices 0 and 1, since a stale index would make them write into another quad.
    batch->removeChild(sprites[0], true);
    EXPECT_EQ(sprites[1]->getAtlasIndex(), 0);
    EXPECT_EQ(sprites[2]->getAtlasIndex(), 1);
    EXPECT_EQ(atlasMarks(batch), (std::vector<int>{2, 3}));
    EXPECT_EQ(descendants(batch), (std::vector<Sprite*>{sprites[1], sprites[2]}));
    EXPECT_EQ(sprites[0]->getBatchNode(), nullptr);
    EXPECT_EQ(sprites[0]->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_EQ(grandchild->getBatchNode(), nullptr);
    // Self-rendered again: the quad is back in the sprite's own space.
    EXPECT_FLOAT_EQ(sprites[0]->getQuad().tr.vertices.x, 1.0f);
    sprites[0]->release();

    batch->removeChild(nullptr, true);
    engine::Node* stranger = engine::Node::create();
    // Null and a node that is no child of the batch are both ignored, and the two remaining quads
    // stay.
    batch->removeChild(stranger, true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(descendants(batch).empty());
    EXPECT_EQ(sprites[1]->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, OnlySpritesJoin)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* sprite = marked(1);
    batch->addChild(sprite);
    batch->addChild(engine::Node::create());
    // A rejected node is reported in the log and not added, as the child counts below confirm for
    // both the batch and the batched sprite.
    EXPECT_TRUE(logged("only sprites can join a batch"));
    sprite->addChild(engine::Node::create());
    EXPECT_TRUE(logged("a batched sprite takes only sprites"));
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);

    // Both factories return null when there is no texture to draw from, so callers have to check
    // the result.
    EXPECT_EQ(SpriteBatchNode::create("missing.png"), nullptr);
    EXPECT_TRUE(logged("missing.png"));
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteBatchNodeTest, BlendFollowsTheTextureBothWays)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    ASSERT_TRUE(sheet->hasPremultipliedAlpha());
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::PREMULTIPLIED_ALPHA);

    // Created with new, so the test owns a reference and gives it up with release once the cache
    // has made its texture.
    auto* image = new engine::Image();
    const std::vector<uint8_t> pixels(16, 200);
    // Four pixels of 4 bytes make the 16 bytes passed. The final false declares the colours as not
    // premultiplied, which the texture must carry on.
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 16, 2, 2, 8, false));
    Texture2D* straight = engine::TextureCache::getInstance()->addImage(image, "straight");
    image->release();
    ASSERT_FALSE(straight->hasPremultipliedAlpha());

    // The blend function is derived again on a texture change, in either direction. A batch that
    // kept the old one would blend straight colours as if they were already multiplied by alpha.
    batch->setTexture(straight);
    EXPECT_EQ(batch->getTexture(), straight);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::STRAIGHT_ALPHA);
    batch->setTexture(sheet);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::PREMULTIPLIED_ALPHA);
    EXPECT_EQ(SpriteBatchNode::createWithTexture(straight)->getBlendFunc(), BlendFunc::STRAIGHT_ALPHA);
}

TEST_F(SpriteBatchNodeTest, DirtyMarksSpreadOnceAndHiddenSpritesCollapse)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* parent = Sprite::createWithTexture(sheet, Rect(0, 0, 10, 20));
    Sprite* child = Sprite::createWithTexture(sheet, Rect(0, 0, 4, 4));
    batch->addChild(parent);
    parent->addChild(child);
    parent->setPosition(Vec2(100, 50));
    child->setPosition(Vec2(1, 2));
    // Writes the quads in batch space and clears the dirty marks, giving the rest of the test a
    // known start.
    batch->updateTransform();
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(child->isDirty());

    // Batch space: the parent's anchor (5, 10) sits at (100, 50).
    const engine::TexturedQuad* quads = batch->getTextureAtlas()->getQuads();
    const ssize_t p = parent->getAtlasIndex();
    const ssize_t c = child->getAtlasIndex();
    // The corners are position minus anchor, (100 - 5, 50 - 10) = (95, 40), and that plus the size
    // of 10 by 20, (105, 60).
    EXPECT_FLOAT_EQ(quads[p].bl.vertices.x, 95.0f);
    EXPECT_FLOAT_EQ(quads[p].bl.vertices.y, 40.0f);
    EXPECT_FLOAT_EQ(quads[p].tr.vertices.x, 105.0f);
    EXPECT_FLOAT_EQ(quads[p].tr.vertices.y, 60.0f);
    // The child's anchor (2, 2) at (1, 2) in the parent, whose origin is (95, 40).
    EXPECT_FLOAT_EQ(quads[c].bl.vertices.x, 94.0f);
    // Vertically 40 + 2 - 2 = 40, and horizontally, above, 95 + 1 - 2 = 94.
    EXPECT_FLOAT_EQ(quads[c].bl.vertices.y, 40.0f);

    parent->setPosition(Vec2(110, 50));
    EXPECT_TRUE(child->isDirty());
    // Clearing the child's mark by hand while the parent stays dirty shows whether the next move
    // spreads again. It must not: a parent already marked has told its children, and this saves
    // walking the subtree on each setter call.
    child->setDirty(false);
    parent->setPosition(Vec2(120, 50));
    EXPECT_FALSE(child->isDirty()) << "the mark spreads once until the next update";
    batch->updateTransform();
    parent->setPosition(Vec2(130, 50));
    EXPECT_TRUE(child->isDirty());

    // Hiding the parent hides the child too. Their quads keep their slots, so no index moves, but
    // the corners fall together at zero and cover no pixels.
    parent->setVisible(false);
    batch->updateTransform();
    for (const ssize_t index : {p, c}) {
        EXPECT_FLOAT_EQ(quads[index].bl.vertices.x, 0.0f);
        EXPECT_FLOAT_EQ(quads[index].tr.vertices.x, 0.0f);
        EXPECT_FLOAT_EQ(quads[index].tr.vertices.y, 0.0f);
    }
}

TEST_F(SpriteBatchNodeTest, TransformSettersMarkTheQuadOnlyWhenTheValueChanges)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* sprite = marked(1);
    batch->addChild(sprite);
    // Each setter with the value the sprite has (false) or a new one (true).
    using Setter = std::function<void(Sprite*, bool)>;
    // Each entry reads the sprite's present value before setting it, so it does not depend on
    // fixed numbers left by the entries before it.
    const std::vector<std::pair<const char*, Setter>> setters = {
        // First: the same value on all three axes is what it has only while they agree.
        {"scale", [](Sprite* s, bool change) { s->setScale(change ? 3.0f : s->getScaleX()); }},
        {"scaleX", [](Sprite* s, bool change) { s->setScaleX(s->getScaleX() + (change ? 1.0f : 0.0f)); }},
        {"scaleY", [](Sprite* s, bool change) { s->setScaleY(s->getScaleY() + (change ? 1.0f : 0.0f)); }},
        {"scale x y",
            [](Sprite* s, bool change) { s->setScale(s->getScaleX() + (change ? 1.0f : 0.0f), s->getScaleY()); }},
        {"position",
            [](Sprite* s, bool change) { s->setPosition(s->getPosition() + Vec2(change ? 1.0f : 0.0f, 0.0f)); }},
        {"position x y",
            [](Sprite* s, bool change) {
                s->setPosition(s->getPosition().x, s->getPosition().y + (change ? 1.0f : 0.0f));
            }},
        {"positionZ", [](Sprite* s, bool change) { s->setPositionZ(s->getPositionZ() + (change ? 1.0f : 0.0f)); }},
        {"skewX", [](Sprite* s, bool change) { s->setSkewX(s->getSkewX() + (change ? 5.0f : 0.0f)); }},
        {"skewY", [](Sprite* s, bool change) { s->setSkewY(s->getSkewY() + (change ? 5.0f : 0.0f)); }},
        {"anchor",
            [](Sprite* s, bool change) { s->setAnchorPoint(s->getAnchorPoint() + Vec2(0.0f, change ? 0.25f : 0.0f)); }},
        {"rotation", [](Sprite* s, bool change) { s->setRotation(s->getRotation() + (change ? 10.0f : 0.0f)); }},
        {"rotationSkewX",
            [](Sprite* s, bool change) { s->setRotationSkewX(s->getRotationSkewX() + (change ? 10.0f : 0.0f)); }},
        {"rotationSkewY",
            [](Sprite* s, bool change) { s->setRotationSkewY(s->getRotationSkewY() + (change ? 10.0f : 0.0f)); }},
        {"ignoreAnchor",
            [](Sprite* s, bool change) {
                // The comparison acts as a switch: with change false the flag is set to what it
                // is, with change true to its opposite.
                s->setIgnoreAnchorPointForPosition(s->isIgnoreAnchorPointForPosition() != change);
            }},
        {"visible", [](Sprite* s, bool change) { s->setVisible(s->isVisible() != change); }},
    };
    for (const auto& [name, set] : setters) {
        // The update clears the mark left by the previous entry; without it the check for an
        // unchanged value would fail for the wrong setter.
        batch->updateTransform();
        ASSERT_FALSE(sprite->isDirty()) << name;
        set(sprite, false);
        EXPECT_FALSE(sprite->isDirty()) << name << " set to the value it has";
        set(sprite, true);
        EXPECT_TRUE(sprite->isDirty()) << name << " changed";
    }
}

TEST_F(SpriteBatchNodeTest, ColourChangesReachTheAtlasAtOnce)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* sprite = marked(1);
    batch->addChild(sprite);
    sprite->setOpacity(128);
    // The sheet is premultiplied, so an opacity of 128 scales the white colour channels to 128 as
    // well. No updateTransform comes between the setter and this check.
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[0].tl.colors, engine::Color4B(128, 128, 128, 128));
}

TEST_F(SpriteBatchNodeTest, QuadsPlacedByTheirOwner)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 2);
    Sprite* letter = marked(7);
    letter->setPosition(Vec2(10, 10));
    // Places the quad at a slot chosen by the caller. Slot 5 needs at least 6 places, so the batch
    // of 2 has to grow first.
    batch->insertQuadFromSprite(letter, 5);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 6);
    EXPECT_EQ(letter->getBatchNode(), batch);
    EXPECT_EQ(letter->getAtlasIndex(), 5);
    // The transform is written during the insert, so nothing waits for a later update, and the
    // sprite does not become a child.
    EXPECT_FALSE(letter->isDirty());
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    // The letter is 1 wide with its anchor in the middle, so its left edge is 10 - 0.5 = 9.5.
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[5].bl.vertices.x, 9.5f);

    Sprite* first = marked(1);
    Sprite* third = marked(3);
    // The second argument becomes the sprite's order and the third its tag. The higher one is
    // added first to show that the list is kept by order, and that the letter placed above is not
    // in it.
    batch->addSpriteWithoutQuad(third, 3, 30);
    batch->addSpriteWithoutQuad(first, 1, 10);
    EXPECT_EQ(descendants(batch), (std::vector<Sprite*>{first, third}));
    EXPECT_EQ(batch->getChildByTag(30), third);
    EXPECT_EQ(third->getLocalZOrder(), 3);
    batch->removeChild(letter, true); // not a child: ignored
    batch->insertQuadFromSprite(nullptr, 0);
    EXPECT_TRUE(logged("insertQuadFromSprite"));
}

TEST_F(SpriteBatchNodeTest, SpritesOutlivingTheirBatchDrawAlone)
{
    Sprite* survivor = marked(1);
    // Draining the pool below drops the reference from creation, and the batch drops its own when
    // it dies, so this one keeps the sprite alive.
    survivor->retain();
    {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
        batch->retain();
        batch->addChild(survivor);
        EXPECT_EQ(survivor->getBatchNode(), batch);
        batch->release();
        // The batch goes away once both the test's reference and the pool's are gone, which is why
        // release alone is not enough here.
        drainPool();
    }
    EXPECT_EQ(survivor->getBatchNode(), nullptr);
    // Both links must be cleared as the batch is destroyed, since the sprite holds plain pointers
    // that would otherwise dangle.
    EXPECT_EQ(survivor->getTextureAtlas(), nullptr);
    survivor->setOpacity(10); // would write into the freed atlas
    survivor->release();
}

TEST_F(SpriteBatchNodeTest, InvisibleBatchDrawsNothing)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 10);
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(0, 0, 8, 8));
    sprite->setPosition(Vec2(100, 100));
    batch->addChild(sprite);
    batch->setVisible(false);
    clear(0, 0, 0);
    renderFrame(batch);
    // Being hidden must stop the batch before it issues a draw, not merely lead to a black pixel.
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(100, 100), 0, 0, 0));

    batch->setVisible(true);
    renderFrame(batch);
    // The sprite is 8 by 8 around (100, 100), so the probe lies well inside it and shows the
    // sheet's white.
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(100, 100), 255, 255, 255));
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

} // namespace
