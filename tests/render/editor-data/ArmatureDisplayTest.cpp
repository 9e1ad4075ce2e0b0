/*
 * Checks what a bone shows: how its display list becomes skins, nested armatures or particles, and
 * what changes when another entry is chosen. The fixture's create writes an armature file from
 * JSON fragments, loads it and builds "hero" from it. Tests then reach a bone's DisplayManager,
 * pick an entry with changeDisplayWithIndex and look at the node, the links or the collider that
 * follow from the choice. Where a bone's place matters, they mark its transform dirty and run an
 * update before reading positions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/editor-data/Bone.h"
#include "engine/editor-data/ColliderDetector.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/editor-data/Skin.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

using armaturetest::armatureFile;
using armaturetest::spriteBone;
using editor::Armature;
using editor::Bone;
using editor::DisplayManager;

// Each test supplies its own bones, so nothing is loaded in a shared setup.
class ArmatureDisplayTest : public armaturetest::ArmatureRenderTest {
protected:
    Armature* create(const std::string& bones, const std::string& extra = "")
    {
        // The movement has an empty track list, so the bones start without a shown display. That
        // is why the tests choose an index before they look at a render node.
        std::string file = armatureFile("hero", bones, R"({"name": "idle", "dr": 10, "mov_bone_data": []})");
        if (!extra.empty()) {
            // Places the extra members just before the last character, which has to be the closing
            // brace of the file: {...} becomes {..., extra}.
            file.insert(file.size() - 1, ", " + extra);
        }
        load(file);
        return Armature::create("hero");
    }
};

TEST_F(ArmatureDisplayTest, SpriteDisplaysLookUpPngFramesByName)
{
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // Registers existing frames under a second name, one with an underscore and one with a dot
    // inside, to try the name lookup on both.
    cache->addSpriteFrame(cache->getSpriteFrameByName("red.png"), "arm_l.png");
    cache->addSpriteFrame(cache->getSpriteFrameByName("green.png"), "a.b.png");
    Armature* armature = create(spriteBone("b", {"arm_l.png", "arm_l", "a.b.png", "", "missing.jpg"}));
    DisplayManager* displays = armature->getBone("b")->getDisplayManager();
    // "arm_l.png" and "arm_l" lead to the same frame, so the suffix may be left out. In "a.b.png"
    // the inner dot must not be taken for the start of the suffix.
    const struct {
        int index;
        const char* frame; // null: no node
    } cases[] = {{0, "arm_l.png"}, {1, "arm_l.png"}, {2, "a.b.png"}, {3, ""}, {4, nullptr}};
    for (const auto& c : cases) {
        // dynamic_cast of a null node gives null, so an entry without a node and one that is not a
        // skin both end up in the branch for a null frame.
        auto* skin = dynamic_cast<editor::Skin*>(displays->getDecorativeDisplayByIndex(c.index)->getDisplay());
        if (c.frame == nullptr) {
            EXPECT_EQ(skin, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(skin, nullptr) << c.index;
        EXPECT_EQ(skin->getDisplayName(), c.frame) << c.index;
    }
    // Entry 3 still gets a skin, only one without a size, whereas entry 4 has no node at all.
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(3)->getDisplay()->getContentSize().width, 0.0f);

    // Choosing the display without a node hides the bone.
    displays->changeDisplayWithIndex(0, false);
    // A node must be shown first; otherwise the null after the next change would prove nothing.
    ASSERT_NE(displays->getDisplayRenderNode(), nullptr);
    displays->changeDisplayWithIndex(4, false);
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), editor::DisplayType::NONE);
}

TEST_F(ArmatureDisplayTest, ChangingToTheCurrentIndexOnlyStoresTheForceFlag)
{
    Armature* armature = create(spriteBone("b", {"red.png", "green.png"}));
    DisplayManager* displays = armature->getBone("b")->getDisplayManager();
    displays->changeDisplayWithIndex(1, false);
    engine::Node* shown = displays->getDisplayRenderNode();
    displays->changeDisplayWithIndex(1, true);
    // The same node stays in place, so the second call did not rebuild or swap the display
    // although its flag differs from the first.
    EXPECT_EQ(displays->getDisplayRenderNode(), shown);
    EXPECT_TRUE(displays->isForceChangeDisplay());

    // Past the end of the list behaves as -1.
    displays->changeDisplayWithIndex(7, false);
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(7), nullptr);
}

TEST_F(ArmatureDisplayTest, VisibilityNeedsACurrentDisplay)
{
    Armature* armature = create(spriteBone("b", {"red.png"}));
    DisplayManager* displays = armature->getBone("b")->getDisplayManager();
    // No display is current at this point. The hide request does not carry over: the display
    // chosen next is visible, and the same call works once it is there.
    displays->setVisible(false);
    displays->changeDisplayWithIndex(0, false);
    EXPECT_TRUE(displays->isVisible());
    EXPECT_TRUE(displays->getDisplayRenderNode()->isVisible());
    displays->setVisible(false);
    EXPECT_FALSE(displays->getDisplayRenderNode()->isVisible());
}

TEST_F(ArmatureDisplayTest, NestedArmaturesBecomeTheBonesChildWhileShown)
{
    load(armatureFile("inner", spriteBone("core", {"yellow.png"}), R"({"name": "spin", "dr": 4})"));
    // "inner" has to be loaded by now, since building "hero" also builds the armatures its bones
    // display.
    Armature* armature = create(
        R"({"name": "b", "display_data": [{"displayType": 1, "name": "inner"}, {"displayType": 0, "name": "red.png"}]})");
    Bone* bone = armature->getBone("b");
    DisplayManager* displays = bone->getDisplayManager();
    // Choosing the armature entry links both sides: the bone gets a child armature and the child
    // gets a parent bone.
    displays->changeDisplayWithIndex(0, false);
    Armature* inner = bone->getChildArmature();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getName(), "inner");
    EXPECT_EQ(inner->getParentBone(), bone);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), editor::DisplayType::ARMATURE);

    // Switching to the sprite clears both links but keeps the armature in the display list, so
    // switching back shows the same object again.
    displays->changeDisplayWithIndex(1, false);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
    EXPECT_EQ(inner->getParentBone(), nullptr);
    displays->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getChildArmature(), inner);
    EXPECT_EQ(inner->getParentBone(), bone);
}

TEST_F(ArmatureDisplayTest, ParticleDisplaysFollowTheirBoneInTheArmaturesSpace)
{
    std::ifstream fire(TEST_FIXTURES_DIR "/particles/fire.plist");
    std::stringstream text;
    text << fire.rdbuf();
    // The particle list is copied into the folder of the armature file, because the display names
    // it by a path relative to that file.
    writeText("anim/fire.plist", text.str());
    Armature* armature = create(R"({"name": "torch", "x": 25, "y": 35,
        "display_data": [{"displayType": 2, "plist": "fire.plist"}, {"displayType": 2, "plist": "none.plist"}]})");
    Bone* bone = armature->getBone("torch");
    DisplayManager* displays = bone->getDisplayManager();
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(1)->getDisplay(), nullptr) << "a missing list builds nothing";

    displays->changeDisplayWithIndex(0, false);
    auto* particles = dynamic_cast<engine::ParticleSystemQuad*>(bone->getDisplayRenderNode());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), editor::DisplayType::PARTICLE);
    EXPECT_EQ(particles->getParent(), armature);
    // The particle system has the armature as its parent but is not in its child list. The one
    // child counted is the bone, so the bone remains in charge of the particles.
    EXPECT_EQ(armature->getChildrenCount(), 1u);
    // The dirty mark makes the next update work out the bone's transform again, which then moves
    // the particles to the bone's x and y, (25, 35).
    bone->setBoneTransformDirty(true);
    step(armature, 30);
    EXPECT_TRUE(particles->getPosition().equals(engine::Vec2(25.0f, 35.0f)));
    EXPECT_GT(particles->getParticleCount(), 0);

    // The renderer's count keeps growing, so the cost of one frame is the difference between two
    // readings.
    const uint64_t before = renderer->getDrawnBatches();
    clear(0, 0, 0);
    renderFrame(armature);
    EXPECT_EQ(renderer->getDrawnBatches() - before, 1u);
}

TEST_F(ArmatureDisplayTest, AnArmatureThatShowsItselfIsRefused)
{
    // The two files refer to each other. Loading them only stores the data; the circle matters
    // when create builds the displays, so both have to be loaded before that.
    load(armatureFile("outer", R"({"name": "b", "display_data": [{"displayType": 1, "name": "middle"}]})", ""));
    load(armatureFile("middle", R"({"name": "c", "display_data": [{"displayType": 1, "name": "outer"}]})", ""));
    Armature* armature = Armature::create("outer");
    DisplayManager* displays = armature->getBone("b")->getDisplayManager();
    auto* middle = dynamic_cast<Armature*>(displays->getDecorativeDisplayByIndex(0)->getDisplay());
    ASSERT_NE(middle, nullptr);
    // Building goes outer, middle, and stops where bone "c" asks for "outer" again. "middle" stays
    // usable with one display missing, and the recursion ends there.
    EXPECT_EQ(middle->getBone("c")->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay(), nullptr);
    EXPECT_TRUE(logged("armature \"outer\" would contain itself through bone \"c\""));
}

TEST_F(ArmatureDisplayTest, TexturePivotsAnchorSkinsAndContoursFollowTheBone)
{
    // The texture entry is called "red" while the display is "red.png", so the two are matched
    // without the suffix. Its pX and pY become the skin's anchor.
    Armature* armature = create(spriteBone("b", {"red.png"}, R"("x": 30, "y": 40)"),
        R"("texture_data": [{"name": "red", "pX": 0.5, "pY": 0,
            "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 2, "y": 0}]}]}])");
    Bone* bone = armature->getBone("b");
    bone->getDisplayManager()->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getDisplayRenderNode()->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));

    editor::ColliderDetector* detector = bone->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->getActive());
    // Contour points are worked out during an update. The dirty mark forces that, and a step of 0
    // keeps time still.
    bone->setBoneTransformDirty(true);
    armature->update(0.0f);
    const std::vector<engine::Vec2>& vertices = detector->getColliderBodyList().at(0)->getCalculatedVertexList();
    ASSERT_EQ(vertices.size(), 2u);
    // Contours are relative to the skin's anchor, which sits on the bone.
    EXPECT_EQ(vertices[0], engine::Vec2(32.0f, 40.0f));
    EXPECT_EQ(vertices[1], engine::Vec2(30.0f, 40.0f));

    // Hiding the display also switches its collider off, so a hidden bone leaves no active body
    // behind.
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    EXPECT_FALSE(detector->getActive());
}

TEST_F(ArmatureDisplayTest, RemovingABoneWithItsSubtreeHidesEveryDetachedBone)
{
    Armature* armature =
        create(spriteBone("root", {"red.png"}) + ", " + spriteBone("arm", {"green.png"}, R"("parent": "root")") + ", "
            + spriteBone("hand", {"blue.png"}, R"("parent": "arm")"));
    Bone* root = armature->getBone("root");
    Bone* arm = armature->getBone("arm");
    Bone* hand = armature->getBone("hand");
    // All three are shown first, so that a missing current display at the end can only come from
    // the removal.
    for (Bone* bone : {root, arm, hand}) {
        bone->changeDisplayWithIndex(0, false);
    }
    // With true the whole branch is taken apart: "hand" is separated from "arm" too, instead of
    // leaving with it as a child.
    root->removeChildBone(arm, true);
    EXPECT_EQ(arm->getParentBone(), nullptr);
    EXPECT_EQ(hand->getParentBone(), nullptr);
    EXPECT_TRUE(root->getChildBones().empty());
    EXPECT_TRUE(arm->getChildBones().empty());
    EXPECT_EQ(arm->getDisplayManager()->getCurrentDecorativeDisplay(), nullptr);
    EXPECT_EQ(hand->getDisplayManager()->getCurrentDecorativeDisplay(), nullptr);
}

TEST_F(ArmatureDisplayTest, TheBlendTurnsDirtyOnlyWhenItChanges)
{
    Armature* armature = create(spriteBone("b", {"red.png"}));
    Bone* bone = armature->getBone("b");
    // The flag is cleared first so that its starting value cannot affect the result.
    // STRAIGHT_ALPHA is what the bone already uses, so setting it leaves the flag clear, and
    // ADDITIVE raises it.
    bone->setBlendDirty(false);
    bone->setBlendFunc(engine::BlendFunc::STRAIGHT_ALPHA);
    EXPECT_FALSE(bone->isBlendDirty());
    bone->setBlendFunc(engine::BlendFunc::ADDITIVE);
    EXPECT_TRUE(bone->isBlendDirty());
}

} // namespace
