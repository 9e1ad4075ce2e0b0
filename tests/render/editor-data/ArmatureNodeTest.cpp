/*
 * Checks the armature as a node: how its bones are built and linked, its size and anchor, its life
 * after its data is removed, and its updates on a running scene. Each test loads a small file
 * through the base fixture and creates "hero" or an unknown name from it. Changes to the bone tree
 * show in two places, the bone's parent and the armature's top list, and update reaches bones
 * through that tree. A bone that is in neither stays in the armature but is no longer updated.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scheduler.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

using armaturetest::armatureFile;
using armaturetest::spriteBone;
using editor::Armature;
using editor::Bone;

class ArmatureNodeTest : public armaturetest::ArmatureRenderTest {};

TEST_F(ArmatureNodeTest, BonesAreBuiltParentsFirstAndPosedAtTheFirstKeyFrame)
{
    // Children are listed before their parents.
    load(armatureFile("hero",
        spriteBone("hand", {"blue.png"}, R"("parent": "arm")") + ", "
            + spriteBone("arm", {"green.png"}, R"("parent": "body")") + ", "
            + spriteBone("body", {"red.png", "yellow.png"}) + ", " + spriteBone("tail", {"red.png"}),
        R"({"name": "idle", "dr": 10, "mov_bone_data": [
            {"name": "body", "frame_data": [{"fi": 0, "x": 12, "dI": 1}]},
            {"name": "arm", "frame_data": [{"fi": 0}]}, {"name": "hand", "frame_data": [{"fi": 0}]}]},
          {"name": "other", "dr": 10, "mov_bone_data": [{"name": "tail", "frame_data": [{"fi": 0}]}]})"));
    // No movement has been played yet; create itself applies the first key frames of the first
    // movement. That gives "body" x 12 and, through "dI": 1, its second display.
    Armature* armature = Armature::create("hero");
    ASSERT_EQ(armature->getBoneDic().size(), 4u);
    // All four bones are direct children of the armature node, whatever their bone parent is. The
    // top list holds only "body" and "tail", which have no parent.
    EXPECT_EQ(armature->getChildrenCount(), 4u);
    EXPECT_EQ(armature->getBone("hand")->getParentBone(), armature->getBone("arm"));
    EXPECT_EQ(armature->getBone("arm")->getParentBone(), armature->getBone("body"));
    EXPECT_EQ(armature->getTopBoneList().size(), 2u);
    EXPECT_FLOAT_EQ(armature->getBone("body")->getTweenData()->x, 12.0f);
    EXPECT_EQ(armature->getBone("body")->getDisplayManager()->getCurrentDisplayIndex(), 1);
    // The first movement has no track for the tail: it shows nothing.
    EXPECT_EQ(armature->getBone("tail")->getDisplayRenderNode(), nullptr);
}

TEST_F(ArmatureNodeTest, NamelessAndUnknownArmaturesAreEmpty)
{
    Armature* nameless = Armature::create();
    EXPECT_EQ(nameless->getName(), "new_armature");
    EXPECT_TRUE(nameless->getBoneDic().empty());
    // A nameless armature still gets records in the manager under its default name, although it
    // has no bones.
    EXPECT_NE(manager()->getArmatureData("new_armature"), nullptr);
    EXPECT_NE(manager()->getAnimationData("new_armature"), nullptr);

    // An unknown name gives an empty armature instead of null, so the caller can go on using it,
    // and play only writes to the log.
    Armature* unknown = Armature::create("ghost");
    EXPECT_TRUE(unknown->getBoneDic().empty());
    EXPECT_TRUE(logged("no armature data named \"ghost\""));
    unknown->getAnimation()->play("walk");
    EXPECT_TRUE(logged("armature \"ghost\" has no movement \"walk\""));
}

TEST_F(ArmatureNodeTest, TheBoundingBoxSetsSizeAndAnchorOnTheBonesOrigin)
{
    load(armatureFile("hero",
        spriteBone("left", {"red.png"}, R"("x": -42, "y": 8)") + ", "
            + spriteBone("right", {"green.png"}, R"("x": 42, "y": 92)"),
        R"({"name": "idle", "dr": 10, "mov_bone_data": [
            {"name": "left", "frame_data": [{"fi": 0}]}, {"name": "right", "frame_data": [{"fi": 0}]}]})"));
    Armature* armature = Armature::create("hero");
    // With 16 pixel skins, "left" covers x -50 to -34 and y 0 to 16, and "right" x 34 to 50 and y
    // 84 to 100. Together that is a box of 100 x 100 starting at (-50, 0).
    EXPECT_TRUE(armature->getContentSize().equals(engine::Size(100.0f, 100.0f)));
    // The anchor puts the bones' origin on the node's position: 50 / 100 = 0.5 across and 0 / 100
    // = 0 up. At (200, 100) the box therefore starts at x 200 - 50 = 150.
    EXPECT_TRUE(armature->getAnchorPoint().equals(engine::Vec2(0.5f, 0.0f)));
    armature->setPosition(200.0f, 100.0f);
    const engine::Rect box = armature->getBoundingBox();
    EXPECT_TRUE(box.equals(engine::Rect(150.0f, 100.0f, 100.0f, 100.0f)))
        << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x " << box.size.height;

    Armature* bare = Armature::create("ghost");
    bare->setPosition(5.0f, 6.0f);
    // Without bones the box has no size but still follows the position.
    EXPECT_TRUE(bare->getBoundingBox().equals(engine::Rect(5.0f, 6.0f, 0.0f, 0.0f)));
}

TEST_F(ArmatureNodeTest, BonesJoinTopListOrParentAndCanBeCutLoose)
{
    load(armatureFile("hero", spriteBone("body", {"red.png"}), R"({"name": "idle", "dr": 10})"));
    Armature* armature = Armature::create("hero");
    Bone* stray = Bone::create("stray");
    // No bone is called "nobody", so the new bone joins the top list instead of being refused.
    armature->addBone(stray, "nobody");
    EXPECT_TRUE(armature->getTopBoneList().contains(stray));

    armature->changeBoneParent(stray, "body");
    EXPECT_EQ(stray->getParentBone(), armature->getBone("body"));
    EXPECT_FALSE(armature->getTopBoneList().contains(stray));

    // A bone cannot move under itself.
    armature->changeBoneParent(armature->getBone("body"), "stray");
    EXPECT_EQ(armature->getBone("body")->getParentBone(), nullptr);

    // Unlike addBone with an unknown parent, this does not put the bone in the top list. It ends
    // up with neither a parent nor a place at the top.
    armature->changeBoneParent(stray, "");
    EXPECT_EQ(stray->getParentBone(), nullptr);
    EXPECT_FALSE(armature->getTopBoneList().contains(stray));
    // The dirty flag serves as a probe: an update that reached the bone would clear it.
    stray->setBoneTransformDirty(true);
    armature->update(0.0f);
    EXPECT_TRUE(stray->isBoneTransformDirty()) << "update no longer reaches the bone";

    armature->removeBone(stray, true);
    // Removal takes away the name lookup and the bone's link to the armature together.
    EXPECT_EQ(armature->getBone("stray"), nullptr);
    EXPECT_EQ(stray->getArmature(), nullptr);
}

TEST_F(ArmatureNodeTest, AnArmatureOutlivesTheRecordsOfItsFile)
{
    load(armatureFile("hero", spriteBone("body", {"red.png"}),
        R"({"name": "idle", "dr": 10, "lp": true, "mov_bone_data": [{"name": "body", "frame_data": [{"fi": 0}, {"fi": 9, "x": 9}]}]})"));
    Armature* armature = Armature::create("hero");
    armature->retain();
    armature->getAnimation()->setMovementEventCallFunc(
        [](Armature* which, editor::MovementEventType type, const std::string&) {
            if (type == editor::MovementEventType::LOOP_COMPLETE) {
                // Has to be the path under which load registered the file, or the records would
                // stay and the check for null below would fail. The removal happens in the middle
                // of an update, from inside the armature's own event.
                editor::ArmatureDataManager::getInstance()->removeArmatureFileInfo("anim/test.ExportJson");
                which->getAnimation()->play("idle");
            }
        });
    armature->getAnimation()->play("idle", 0);
    // The first pass ends at update 10, so 25 updates also run the movement started again after
    // the records were removed.
    step(armature, 25);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    // The manager no longer knows "hero", yet the armature can still read its data, so it has to
    // hold on to that data itself.
    EXPECT_EQ(armature->getArmatureData()->name, "hero");
    armature->release();
}

TEST_F(ArmatureNodeTest, OnStageTheArmatureUpdatesItself)
{
    load(armatureFile("hero", spriteBone("body", {"red.png"}),
        R"({"name": "idle", "dr": 10, "lp": true, "mov_bone_data": [{"name": "body", "frame_data": [{"fi": 0}, {"fi": 9, "x": 9}]}]})"));
    Armature* armature = Armature::create("hero");
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // Makes the scene the running one before the child is added, so that addChild puts the
    // armature on stage and under the scheduler.
    director->setNextScene();
    scene->addChild(armature);
    armature->getAnimation()->play("idle", 0);
    // The test does not call armature->update here. One tick of 3/60 s moves the animation 3
    // frames.
    director->getScheduler()->update(3.0f / 60.0f);
    EXPECT_NEAR(armature->getAnimation()->getCurrentFrame(), 3.0f, 1e-4f);
    armature->removeFromParent();
    // After removal the same tick no longer reaches the armature, so the frame stays at 3.
    director->getScheduler()->update(3.0f / 60.0f);
    EXPECT_NEAR(armature->getAnimation()->getCurrentFrame(), 3.0f, 1e-4f);
}

} // namespace
