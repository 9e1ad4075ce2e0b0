/*
 * Hands JSON text straight to the decoder and checks the records that come out, without going
 * through files. The version found in an armature stays in the decoding context and decides how
 * the animation tracks after it are read, so the same key frames give different results from one
 * version to the next. Text that is not a usable object is refused as a whole, while single bad
 * values are replaced or skipped with a log line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/editor-data/ArmatureDataRules.h"
#include "engine/editor-data/ArmatureDisplayData.h"
#include "engine/editor-data/ParticleDisplayData.h"
#include "engine/editor-data/SpriteDisplayData.h"
#include "tests/unit/editor-data/ArmatureReaderFixture.h"

namespace {

using armaturetest::ArmatureReaderFixture;
using editor::FrameData;
using editor::MovementBoneData;

class ArmatureJsonReaderTest : public ArmatureReaderFixture {
protected:
    // One animation "a" with movement "m" and a track "b" of the given frames, under an
    // armature of the given version ("" for none).
    MovementBoneData* decodeTrack(const std::string& version, const std::string& frames)
    {
        // Without a version the member is left out, so the armature keeps the default 0.1 and its
        // tracks are read the oldest way.
        const std::string armature =
            version.empty() ? R"({"name": "a"})" : R"({"name": "a", "version": )" + version + "}";
        const bool ok = decode(R"({"armature_data": [)" + armature + R"(], "animation_data": [{"name": "a",
            "mov_data": [{"name": "m", "dr": 10, "mov_bone_data": [{"name": "b", "frame_data": [)"
            + frames + "]}]}]}]}");
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed decode is
        // only recorded here. Callers check the result for null before using it.
        EXPECT_TRUE(ok);
        return track("a", "m", "b");
    }
};

TEST_F(ArmatureJsonReaderTest, BonesTakeTheirPosesParentsAndDisplays)
{
    // content_scale multiplies positions but not z, skew or scale: x 3 becomes 6 and y -4 becomes
    // -8, while the rest stays as written. The version has to be 1.1 or later for the colour to
    // count.
    ASSERT_TRUE(decode(R"(
{"content_scale": 2, "armature_data": [{"name": "hero", "version": 1.1, "bone_data": [
    {"name": "body", "x": 3, "y": -4, "z": 2, "kX": 0.5, "kY": -0.5, "cX": 1.5, "cY": 0.5,
     "color": {"a": 128, "r": 10, "g": 20, "b": 30},
     "display_data": [
        {"displayType": 0, "name": "body.png", "skin_data": [{"x": 1, "y": 2, "cX": 3, "cY": 4, "kX": 5, "kY": 6}]},
        {"displayType": 1, "name": "hat"},
        {"displayType": 2, "plist": "fx/smoke.plist"},
        {"displayType": 7, "name": "ignored"}]},
    {"name": "arm", "parent": "body"}]}]})"));

    editor::ArmatureData* armature = manager()->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    EXPECT_FLOAT_EQ(armature->dataVersion, 1.1f);
    EXPECT_FLOAT_EQ(context.dataVersion, 1.1f);
    editor::BoneData* body = armature->getBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->x, 6.0f);
    EXPECT_FLOAT_EQ(body->y, -8.0f);
    EXPECT_EQ(body->zOrder, 2);
    EXPECT_FLOAT_EQ(body->skewX, 0.5f);
    EXPECT_FLOAT_EQ(body->skewY, -0.5f);
    EXPECT_FLOAT_EQ(body->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(body->scaleY, 0.5f);
    EXPECT_TRUE(body->isUseColorInfo);
    EXPECT_EQ(body->getColor(), engine::Color4B(10, 20, 30, 128));
    EXPECT_TRUE(body->parentName.empty());
    EXPECT_EQ(armature->getBoneData("arm")->parentName, "body");
    EXPECT_FALSE(armature->getBoneData("arm")->isUseColorInfo);

    // The display of unknown type 7 keeps its place in the list, with its number as type and no
    // name. The size has to be certain before the indexes 0 to 3 are used.
    ASSERT_EQ(body->displayDataList.size(), 4u);
    auto* sprite = dynamic_cast<editor::SpriteDisplayData*>(body->getDisplayData(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->displayName, "body.png");
    EXPECT_FLOAT_EQ(sprite->skinData.x, 2.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.y, 4.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleX, 3.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleY, 4.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.skewX, 5.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.skewY, 6.0f);
    EXPECT_NE(dynamic_cast<editor::ArmatureDisplayData*>(body->getDisplayData(1)), nullptr);
    EXPECT_EQ(body->getDisplayData(1)->displayName, "hat");
    EXPECT_NE(dynamic_cast<editor::ParticleDisplayData*>(body->getDisplayData(2)), nullptr);
    EXPECT_EQ(body->getDisplayData(2)->displayName, "anim/fx/smoke.plist");
    EXPECT_EQ(static_cast<int>(body->getDisplayData(3)->displayType), 7);
    EXPECT_TRUE(body->getDisplayData(3)->displayName.empty());
}

TEST_F(ArmatureJsonReaderTest, ColourMembersCountFromVersionOnePointOne)
{
    const struct {
        const char* version;
        bool coloured;
    } cases[] = {{"1.0", false}, {"1.1", true}, {"2.0", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(decode(std::string(R"({"armature_data": [{"name": "a", "version": )") + c.version
            + R"(, "bone_data": [{"name": "b", "color": {"r": 1}}]}]})"));
        const editor::BoneData* bone = manager()->getArmatureData("a")->getBoneData("b");
        EXPECT_EQ(bone->isUseColorInfo, c.coloured) << c.version;
        // Below 1.1 the colour member is ignored and r keeps its default of 255. From 1.1 on r is
        // read, and the missing g still gives 255.
        EXPECT_EQ(bone->r, c.coloured ? 1 : 255) << c.version;
        EXPECT_EQ(bone->g, 255) << c.version;
    }
}

TEST_F(ArmatureJsonReaderTest, MovementsAndKeyFramesTakeTheirFields)
{
    ASSERT_TRUE(decode(R"(
{"armature_data": [{"name": "hero", "version": 1.5}], "animation_data": [{"name": "hero", "mov_data": [
    {"name": "walk", "dr": 20, "to": 4, "drTW": 30, "lp": false, "sc": 0.5, "twE": 2,
     "mov_bone_data": [{"name": "body", "dl": 0.25, "frame_data": [
        {"fi": 0, "x": 1, "twE": -1, "twEP": [0.1, 0.2, 0.3, 0.4], "dI": -1, "bd_src": 1, "bd_dst": 1,
         "tweenFrame": false, "evt": "step"},
        {"fi": 12, "kX": 3.0},
        {"fi": 20, "kX": -3.0}]}]},
    {"name": "idle", "sc": 0.5}]}]})"));

    editor::AnimationData* animation = manager()->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "idle"}));
    editor::MovementData* walk = animation->getMovement("walk");
    EXPECT_EQ(walk->duration, 20);
    EXPECT_EQ(walk->durationTo, 4);
    EXPECT_EQ(walk->durationTween, 30);
    EXPECT_FALSE(walk->loop);
    EXPECT_FLOAT_EQ(walk->scale, 0.5f);
    EXPECT_EQ(walk->tweenEasing, 2);
    // "sc" counts only next to "dr".
    EXPECT_FLOAT_EQ(animation->getMovement("idle")->scale, 1.0f);
    EXPECT_TRUE(animation->getMovement("idle")->loop);

    MovementBoneData* body = walk->getMovementBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->delay, 0.25f);
    // This version takes frame positions from "fi" and does not sum durations here, so the track's
    // length stays 0 although a frame's own duration defaults to 1.
    EXPECT_FLOAT_EQ(body->duration, 0.0f);
    EXPECT_EQ(frameIds(body), (std::vector<int>{0, 12, 20}));
    const FrameData* first = body->getFrameData(0);
    EXPECT_FLOAT_EQ(first->x, 1.0f);
    EXPECT_EQ(first->tweenEasing, -1);
    // The file gives four parameters but no count, so the count stays 0. FrameData::copy goes by
    // the count and would carry none of the four.
    EXPECT_EQ(first->easingParamNumber, 0);
    EXPECT_EQ(first->easingParams, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(first->displayIndex, -1);
    EXPECT_EQ(first->blendFunc, (engine::BlendFunc{GL_ONE, GL_ONE}));
    EXPECT_FALSE(first->isTween);
    EXPECT_EQ(first->strEvent, "step");
    EXPECT_EQ(first->duration, 1);
    const FrameData* second = body->getFrameData(1);
    EXPECT_EQ(second->blendFunc, engine::BlendFunc::STRAIGHT_ALPHA);
    EXPECT_TRUE(second->isTween);
    EXPECT_EQ(second->displayIndex, 0);
    // Version 1.0 and later rotations are used as they are.
    EXPECT_FLOAT_EQ(second->skewX, 3.0f);
}

TEST_F(ArmatureJsonReaderTest, OldTracksCountFramesFromDurationsUnwrapAndClose)
{
    MovementBoneData* movementBone = decodeTrack("", R"({"dr": 2, "kX": 3.0, "fi": 7}, {"dr": 3, "kX": -3.0},
        {"dr": 5, "kY": 1.0})");
    ASSERT_NE(movementBone, nullptr);
    // Each frame starts where the durations before it end: 0, then 2, then 2 + 3 = 5. A closing
    // frame follows at 5 + 5 = 10, and the "fi" of 7 is ignored.
    EXPECT_EQ(frameIds(movementBone), (std::vector<int>{0, 2, 5, 10}));
    EXPECT_FLOAT_EQ(movementBone->duration, 10.0f);
    // The skews 3.0 and -3.0 lie 6 apart, so the earlier one is moved by a full turn to about
    // -3.283, only 0.283 from its neighbour. The later frame is the fixed point and keeps its
    // value.
    EXPECT_NEAR(movementBone->getFrameData(0)->skewX, 3.0 - 2.0 * M_PI, 1e-5);
    EXPECT_FLOAT_EQ(movementBone->getFrameData(1)->skewX, -3.0f);
    // The closing frame repeats the last key frame, including its duration, so the track ends in
    // the pose that frame set.
    const FrameData* closing = movementBone->getFrameData(3);
    EXPECT_FLOAT_EQ(closing->skewY, 1.0f);
    EXPECT_EQ(closing->duration, 5);
    EXPECT_FLOAT_EQ(manager()->getArmatureData("a")->dataVersion, 0.1f);
}

TEST_F(ArmatureJsonReaderTest, VersionsDecideFrameIndexesUnwrappingAndTheClosingFrame)
{
    // Indexes and durations disagree, so the resulting ids show which of them was used. Durations
    // place the frames at 0 and 4 and close the track at 8; indexes place them at 0 and 6 with no
    // closing frame.
    const char* const frames = R"({"fi": 0, "dr": 4, "kX": 3.0}, {"fi": 6, "dr": 4, "kX": -3.0})";
    const struct {
        const char* version;
        std::vector<int> ids;
        bool unwrapped;
    } cases[] = {
        {"0.2", {0, 4, 8}, true},
        {"0.3", {0, 6}, true},
        {"0.99", {0, 6}, true},
        {"1.0", {0, 6}, false},
    };
    for (const auto& c : cases) {
        MovementBoneData* movementBone = decodeTrack(c.version, frames);
        ASSERT_NE(movementBone, nullptr) << c.version;
        EXPECT_EQ(frameIds(movementBone), c.ids) << c.version;
        // A first skew left at 3.0 is positive, and one shifted by a full turn is about -3.283, so
        // the sign alone tells whether unwrapping took place. It ends at version 1.0, later than
        // the change to indexes at 0.3.
        EXPECT_EQ(movementBone->getFrameData(0)->skewX < 0.0f, c.unwrapped) << c.version;
    }
}

TEST_F(ArmatureJsonReaderTest, TexturesKeepPivotsAndReverseContourVertices)
{
    ASSERT_TRUE(decode(R"({"texture_data": [{"name": "arm", "width": 20, "height": 10, "pX": 0.25, "pY": 0.75,
        "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}]}]},
        {"name": "bare"}]})"));
    editor::TextureData* texture = manager()->getTextureData("arm");
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->width, 20.0f);
    EXPECT_FLOAT_EQ(texture->height, 10.0f);
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.75f);
    ASSERT_EQ(texture->contourDataList.size(), 1u);
    // Vertices are stored in the opposite order to the file, so the last one, (1, 1), comes first
    // and the winding of the contour is reversed.
    EXPECT_EQ(texture->getContourData(0)->vertexList,
        (std::vector<engine::Vec2>{engine::Vec2(1, 1), engine::Vec2(1, 0), engine::Vec2(0, 0)}));
    EXPECT_FLOAT_EQ(manager()->getTextureData("bare")->pivotX, 0.0f);
    EXPECT_EQ(manager()->getTextureData("never"), nullptr);
}

TEST_F(ArmatureJsonReaderTest, AByteOrderMarkIsSkippedAndBrokenTextIsRefused)
{
    EXPECT_TRUE(decode("\xEF\xBB\xBF{\"armature_data\": [{\"name\": \"bom\"}]}"));
    EXPECT_NE(manager()->getArmatureData("bom"), nullptr);

    // The last case holds two of the three bytes of a byte order mark. That is not a mark to skip,
    // so the bytes are taken as text and refused as JSON.
    const struct {
        const char* text;
        const char* logged;
    } refused[] = {
        {"", "not valid JSON"},
        {"{\"armature_data\": [", "not valid JSON"},
        {"[{\"name\": \"x\"}]", "is not a JSON object"},
        {"\xEF\xBB", "not valid JSON"},
    };
    for (const auto& c : refused) {
        log.lines().clear();
        EXPECT_FALSE(decode(c.text)) << c.text;
        EXPECT_TRUE(log.contains(c.logged)) << c.text;
        EXPECT_EQ(log.lines().size(), 1u) << c.text;
    }
}

TEST_F(ArmatureJsonReaderTest, UnknownParentsBecomeTopBonesAndCyclesRefuseTheArmature)
{
    // In "loop" the parents run from a to c to b and back to a. The bone d is not part of that
    // circle, but it is lost too because the armature is refused as a whole. The animation of the
    // same name is still kept.
    ASSERT_TRUE(decode(R"({"armature_data": [
        {"name": "lost", "bone_data": [{"name": "a", "parent": "nobody"}, {"name": "b", "parent": "a"}]},
        {"name": "loop", "bone_data": [{"name": "a", "parent": "c"}, {"name": "b", "parent": "a"},
                                       {"name": "c", "parent": "b"}, {"name": "d"}]},
        {"name": "self", "bone_data": [{"name": "a", "parent": "a"}]}],
        "animation_data": [{"name": "loop"}]})"));

    editor::ArmatureData* lost = manager()->getArmatureData("lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->getBoneData("a")->parentName.empty());
    EXPECT_EQ(lost->getBoneData("b")->parentName, "a");
    EXPECT_TRUE(log.contains("names the missing parent \"nobody\""));

    EXPECT_EQ(manager()->getArmatureData("loop"), nullptr);
    EXPECT_EQ(manager()->getArmatureData("self"), nullptr);
    EXPECT_TRUE(log.contains("armature \"loop\" have a parent cycle"));
    EXPECT_TRUE(log.contains("armature \"self\" have a parent cycle"));
    EXPECT_NE(manager()->getAnimationData("loop"), nullptr);
}

TEST_F(ArmatureJsonReaderTest, ValuesNoFileMayHoldAreLoggedAndMadeSafe)
{
    ASSERT_TRUE(decode(R"({"armature_data": [{"name": "a", "version": 2.0, "bone_data": [
            {"name": "b", "color": {"r": 300, "g": -1}}, 5, "text"]}],
        "animation_data": [{"name": "a", "mov_data": [{"name": "m", "dr": -5, "to": -1, "drTW": -2,
            "mov_bone_data": [{"name": "b", "frame_data": [
                {"fi": 5}, {"fi": 3}, {"fi": -2}, {"fi": 8, "dI": -4, "bd_src": 12345, "bd_dst": 1}, null]}]}]}]})"));

    const editor::BoneData* bone = manager()->getArmatureData("a")->getBoneData("b");
    EXPECT_EQ(bone->r, 255);
    EXPECT_EQ(bone->g, 0);
    EXPECT_EQ(manager()->getArmatureData("a")->boneDataDic.size(), 1u);

    editor::MovementData* movement = manager()->getAnimationData("a")->getMovement("m");
    EXPECT_EQ(movement->duration, 0);
    EXPECT_EQ(movement->durationTo, 0);
    EXPECT_EQ(movement->durationTween, 0);
    MovementBoneData* movementBone = movement->getMovementBoneData("b");
    // 3 comes before 5 and is skipped; -2 is read as 0, which also runs backwards.
    EXPECT_EQ(frameIds(movementBone), (std::vector<int>{5, 8}));
    EXPECT_EQ(movementBone->getFrameData(1)->displayIndex, -1);
    // The factors are replaced as a pair: 12345 is no blend factor, so the valid 1 beside it is
    // given up as well.
    EXPECT_EQ(movementBone->getFrameData(1)->blendFunc, engine::BlendFunc::STRAIGHT_ALPHA);

    for (const char* text :
        {"\"r\" 300 is outside 0..255", "\"dr\" -5 of movement \"m\" is outside 0..16777216; 0 is used",
            "key frame 3 of track \"b\" comes before frame 5", "\"fi\" -2 of a key frame is outside",
            "display index -4 is below -1", "(12345, 1) are not GL blend factors",
            "a bone that is not an object is skipped", "a key frame that is not an object is skipped"}) {
        EXPECT_TRUE(log.contains(text)) << text;
    }
}

TEST_F(ArmatureJsonReaderTest, OldDurationsThatAreNegativeOrHugeStayInRange)
{
    const int most = editor::ArmatureDataRules::kMaxFrameIndex;
    MovementBoneData* movementBone =
        decodeTrack("0.1", R"({"dr": 16000000}, {"dr": -3}, {"dr": 2147483647}, {"dr": 1})");
    ASSERT_NE(movementBone, nullptr);
    // The negative duration counts as 0, so two frames share 16000000. Adding 2147483647 to that
    // would overflow an int, so the position stops at the limit, and the final duration of 1
    // cannot push the closing frame past it.
    EXPECT_EQ(frameIds(movementBone), (std::vector<int>{0, 16000000, 16000000, most, most}));
    EXPECT_FLOAT_EQ(movementBone->duration, static_cast<float>(most));
    EXPECT_TRUE(log.contains("\"dr\" -3 of a key frame is outside"));
    EXPECT_TRUE(log.contains("\"dr\" 2147483647 of a key frame is outside"));
}

} // namespace
