/*
 * Pins the behaviour of the plain data objects that hold poses, frames, displays, movements and
 * bones, without reading any file. Some tests check arithmetic and copying between objects, others
 * check containers that find children by name. Containers take their own reference to a child, so
 * a test releases the one it got from new.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/editor-data/AnimationData.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/ArmatureDisplayData.h"
#include "engine/editor-data/BaseData.h"
#include "engine/editor-data/FrameData.h"
#include "engine/editor-data/SpriteDisplayData.h"

namespace {

using editor::BaseData;
using editor::FrameData;

TEST(BaseDataTest, SubtractTakesColourOnlyWhenAnyPoseUsesIt)
{
    BaseData from;
    BaseData to;
    BaseData difference;
    from.x = 1.0f;
    to.x = 4.0f;
    to.scaleY = 3.0f;
    to.r = 100;
    difference.subtract(&from, &to, false);
    EXPECT_FLOAT_EQ(difference.x, 3.0f);
    EXPECT_FLOAT_EQ(difference.scaleY, 2.0f);
    EXPECT_FALSE(difference.isUseColorInfo);
    // The difference is set to 0 here, not to the default of 255, although to.r is 100. Once one
    // pose uses colour, r becomes 100 - 255 = -155, so the channels have to hold negative values.
    EXPECT_EQ(difference.r, 0);
    EXPECT_EQ(difference.a, 0);

    to.isUseColorInfo = true;
    difference.subtract(&from, &to, false);
    EXPECT_TRUE(difference.isUseColorInfo);
    EXPECT_EQ(difference.r, -155);
    EXPECT_EQ(difference.a, 0);
}

TEST(BaseDataTest, LimitTakesTheShortWayAndExtraTurnsComeLast)
{
    const float belowPi = std::nextafter(static_cast<float>(M_PI), 0.0f);
    // With the limit on, a difference beyond half a turn is replaced by the shorter way: 3.5
    // becomes 3.5 - 6.2832 = -2.7832. The extra turn is applied after that, added to skewX and
    // taken from skewY, so 0.5 gives 6.7832 and -5.7832; limiting last would remove it again.
    const struct {
        float skewDifference;
        bool limit;
        float tweenRotate;
        float expectedX;
        float expectedY;
    } cases[] = {
        {3.5f, true, 0.0f, 3.5f - 6.2831855f, 3.5f - 6.2831855f},
        {-3.5f, true, 0.0f, -3.5f + 6.2831855f, -3.5f + 6.2831855f},
        {belowPi, true, 0.0f, belowPi, belowPi},
        {3.5f, false, 0.0f, 3.5f, 3.5f},
        {0.5f, true, 1.0f, 0.5f + 6.2831855f, 0.5f - 6.2831855f},
    };
    for (const auto& c : cases) {
        BaseData from;
        BaseData to;
        BaseData difference;
        to.skewX = c.skewDifference;
        to.skewY = c.skewDifference;
        to.tweenRotate = c.tweenRotate;
        difference.subtract(&from, &to, c.limit);
        EXPECT_NEAR(difference.skewX, c.expectedX, 1e-5f) << c.skewDifference << " limit " << c.limit;
        EXPECT_NEAR(difference.skewY, c.expectedY, 1e-5f) << c.skewDifference << " limit " << c.limit;
    }
}

TEST(BaseDataTest, ColourRoundTripsAndClampsWhenOutOfRange)
{
    BaseData pose;
    pose.setColor(engine::Color4B(1, 2, 3, 4));
    EXPECT_EQ(pose.getColor(), engine::Color4B(1, 2, 3, 4));
    pose.r = -20;
    pose.a = 300;
    // Out-of-range channels stop at the nearest end: -20 gives 0 and 300 gives 255, where a plain
    // cast to a byte would wrap 300 to 44.
    EXPECT_EQ(pose.getColor(), engine::Color4B(0, 2, 3, 255));
}

TEST(FrameDataTest, CopyCarriesOnlyCountedEasingParametersAndKeepsIndexAndStrings)
{
    FrameData source;
    source.x = 5.0f;
    source.frameID = 12;
    source.duration = 4;
    source.displayIndex = 2;
    source.tweenEasing = -1;
    source.easingParams = {0.1f, 0.2f};
    source.strEvent = "hit";
    source.isTween = false;
    source.blendFunc = engine::BlendFunc::ADDITIVE;

    FrameData copy;
    // The target starts with a parameter of its own, which the copy has to clear. The source holds
    // two values but its count is still 0, so neither of them is carried over.
    copy.easingParams = {9.0f};
    copy.easingParamNumber = 1;
    copy.copy(&source);
    EXPECT_FLOAT_EQ(copy.x, 5.0f);
    EXPECT_EQ(copy.frameID, 0);
    EXPECT_EQ(copy.duration, 4);
    EXPECT_EQ(copy.displayIndex, 2);
    EXPECT_EQ(copy.tweenEasing, -1);
    EXPECT_EQ(copy.easingParamNumber, 0);
    EXPECT_TRUE(copy.easingParams.empty());
    EXPECT_TRUE(copy.strEvent.empty());
    EXPECT_FALSE(copy.isTween);
    EXPECT_EQ(copy.blendFunc, engine::BlendFunc::ADDITIVE);

    // A count larger than the parameters held copies only what is there.
    source.easingParamNumber = 5;
    copy.copy(&source);
    EXPECT_EQ(copy.easingParamNumber, 2);
    EXPECT_EQ(copy.easingParams, (std::vector<float>{0.1f, 0.2f}));

    // From a plain pose only the pose fields change.
    BaseData pose;
    pose.y = 7.0f;
    copy.copy(&pose);
    EXPECT_FLOAT_EQ(copy.y, 7.0f);
    EXPECT_EQ(copy.duration, 4);
}

TEST(AnimationDataTest, ARepeatedMovementNameReplacesTheMovementButIsListedTwice)
{
    editor::AnimationData animation;
    auto* first = new editor::MovementData();
    first->name = "walk";
    auto* second = new editor::MovementData();
    second->name = "walk";
    second->retain();
    animation.addMovement(first);
    first->release();
    animation.addMovement(second);
    second->release();

    EXPECT_EQ(animation.getMovement("walk"), second);
    // One reference from new, one from retain and one from the container make three; the release
    // above leaves two. The extra retain keeps the object valid until the last line of the test.
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(animation.movementNames, (std::vector<std::string>{"walk", "walk"}));
    EXPECT_EQ(animation.getMovement("run"), nullptr);
    second->release();
}

TEST(DisplayDataTest, SpriteCopyTakesTheSkinOnlyFromSprites)
{
    editor::SpriteDisplayData source;
    source.displayName = "arm.png";
    source.skinData.x = 3.0f;
    editor::SpriteDisplayData copy;
    copy.copy(&source);
    EXPECT_EQ(copy.displayName, "arm.png");
    EXPECT_FLOAT_EQ(copy.skinData.x, 3.0f);

    editor::ArmatureDisplayData nested;
    nested.displayName = "hero";
    // The source is no sprite and has no skin to give, so the 3.0 from the earlier copy stays
    // while type and name change.
    copy.copy(&nested);
    EXPECT_EQ(copy.displayType, editor::DisplayType::ARMATURE);
    EXPECT_EQ(copy.displayName, "hero");
    EXPECT_FLOAT_EQ(copy.skinData.x, 3.0f);
}

TEST(ArmatureDataTest, ABoneOfAnExistingNameReplacesIt)
{
    editor::ArmatureData armature;
    EXPECT_FLOAT_EQ(armature.dataVersion, 0.1f);
    auto* first = new editor::BoneData();
    first->name = "arm";
    auto* second = new editor::BoneData();
    second->name = "arm";
    armature.addBoneData(first);
    first->release();
    armature.addBoneData(second);
    second->release();
    EXPECT_EQ(armature.boneDataDic.size(), 1u);
    EXPECT_EQ(armature.getBoneData("arm"), second);
    EXPECT_EQ(armature.getBoneData("leg"), nullptr);
}

} // namespace
