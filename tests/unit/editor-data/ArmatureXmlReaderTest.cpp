/*
 * Feeds small armature XML documents to the reader and checks the records that the data manager
 * then holds, along with the messages logged for values the reader rejects. Each test decodes
 * under the file name in the context, which also receives the tool version, and then looks up
 * armatures, animations, tracks or textures by name. The decode helpers build on one another: a
 * frame is wrapped in a movement, and the movement in a document with the armature it needs.
 * Several tests decode the same names repeatedly, so they rely on a later document replacing the
 * records of an earlier one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/editor-data/ArmatureDisplayData.h"
#include "engine/editor-data/SpriteDisplayData.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/unit/editor-data/ArmatureReaderFixture.h"

namespace {

using armaturetest::ArmatureReaderFixture;
using editor::FrameData;
using editor::MovementBoneData;

// Radians in one degree, pi / 180; key frames hold their skews in radians while the XML gives
// degrees.
constexpr float kDegree = 0.017453292f;

class ArmatureXmlReaderTest : public ArmatureReaderFixture {
protected:
    void SetUp() override
    {
        ArmatureReaderFixture::SetUp();
        // Must follow the base SetUp, which sets a JSON name. The name set here prefixes the
        // refusal messages and is the key under which the manager lists the file's records.
        context.fileName = "anim/test.xml";
    }

    bool decodeXml(const std::string& xml) { return reader()->addDataFromCache(xml, context); }

    // The armature "hero" (bones "body", and "arm" under it) and its animation of the
    // given movements.
    bool decodeHero(const std::string& movements, const std::string& rootAttributes = "")
    {
        // The armature has to share the animation's name, because an animation without such an
        // armature is dropped. Both bones are declared so that movements can hold tracks for a
        // parent and its child.
        return decodeXml("<skeleton " + rootAttributes + R"(><armatures><armature name="hero">
            <b name="body"/><b name="arm" parent="body"/></armature></armatures>
            <animations><animation name="hero">)"
            + movements + "</animation></animations></skeleton>");
    }

    // The first key frame of a movement "m" whose track of "body" has one frame.
    FrameData* decodeFrame(const std::string& frame, const std::string& trackAttributes = "",
        const std::string& rootAttributes = "")
    {
        // EXPECT is used because ASSERT returns without a value and so only compiles in void
        // functions. A failed decode is therefore recorded here, and the caller's own null check
        // ends the test.
        EXPECT_TRUE(decodeHero(R"(<mov name="m"><b name="body" )" + trackAttributes + ">" + frame + "</b></mov>",
            rootAttributes));
        MovementBoneData* body = track("hero", "m", "body");
        // The frame still belongs to the manager's records, so callers read it before they decode
        // "hero" again. The track also ends in a closing frame, which makes index 0 the one that
        // was written.
        return body != nullptr && !body->frameList.empty() ? body->getFrameData(0) : nullptr;
    }
};

TEST_F(ArmatureXmlReaderTest, BonesTakeNamesParentsOrderAndDisplays)
{
    ASSERT_TRUE(decodeXml(R"(<?xml version="1.0" encoding="utf-8"?>
<skeleton name="hero" version="1.5">
  <armatures>
    <armature name="hero">
      <b name="body" z="3"><d name="body.png"/><d name="hat" isArmature="1"/><d name="cape" isArmature="0"/></b>
      <b name="arm" parent="body"/>
    </armature>
  </armatures>
</skeleton>)"));
    // The reader writes the version into the context it was given, which is how the caller learns
    // it.
    EXPECT_FLOAT_EQ(context.toolVersion, 1.5f);
    editor::ArmatureData* armature = manager()->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    editor::BoneData* body = armature->getBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->zOrder, 3);
    EXPECT_TRUE(body->parentName.empty());
    EXPECT_FALSE(body->isUseColorInfo);
    EXPECT_EQ(armature->getBoneData("arm")->parentName, "body");
    EXPECT_EQ(armature->getBoneData("arm")->zOrder, 0);

    ASSERT_EQ(body->displayDataList.size(), 3u);
    // The casts check the class that was really created: no isArmature attribute gives a sprite
    // display, and "1" gives an armature display. The explicit "0" of the third display counts as
    // a sprite too.
    EXPECT_NE(dynamic_cast<editor::SpriteDisplayData*>(body->getDisplayData(0)), nullptr);
    EXPECT_EQ(body->getDisplayData(0)->displayName, "body.png");
    EXPECT_NE(dynamic_cast<editor::ArmatureDisplayData*>(body->getDisplayData(1)), nullptr);
    EXPECT_EQ(body->getDisplayData(1)->displayName, "hat");
    EXPECT_EQ(body->getDisplayData(2)->displayType, editor::DisplayType::SPRITE);
    EXPECT_EQ(manager()->getRelativeData("anim/test.xml")->armatures, (std::vector<std::string>{"hero"}));
}

TEST_F(ArmatureXmlReaderTest, KeyFramesTurnDegreesIntoSkewsAndYUp)
{
    // The spaces around 3 and the plus sign of 1.5 are deliberate, as both must still read as
    // numbers. Y changes sign, so 10 becomes -10. Of the two 90 degree angles, kX keeps its sign
    // and kY is negated, giving about 1.5708 and -1.5708 radians.
    const FrameData* frame = decodeFrame(R"(<f x=" 3 " y="10" kX="90" kY="90" cX="+1.5" cY="0.5" dr="4" dI="2"
        z="7" twR="1" tweenFrame="false" mov="run" evt="step" sd="s.mp3" sdE="e.mp3"/>)");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->x, 3.0f);
    EXPECT_FLOAT_EQ(frame->y, -10.0f);
    EXPECT_NEAR(frame->skewX, 1.5708f, 1e-4);
    EXPECT_NEAR(frame->skewY, -1.5708f, 1e-4);
    EXPECT_FLOAT_EQ(frame->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(frame->scaleY, 0.5f);
    EXPECT_EQ(frame->duration, 4);
    EXPECT_EQ(frame->displayIndex, 2);
    EXPECT_EQ(frame->zOrder, 7);
    EXPECT_FLOAT_EQ(frame->tweenRotate, 1.0f);
    EXPECT_FALSE(frame->isTween);
    EXPECT_EQ(frame->strMovement, "run");
    EXPECT_EQ(frame->strEvent, "step");
    EXPECT_EQ(frame->strSound, "s.mp3");
    EXPECT_EQ(frame->strSoundEffect, "e.mp3");
    EXPECT_EQ(frame->blendFunc, engine::BlendFunc::STRAIGHT_ALPHA);
    EXPECT_EQ(frame->tweenEasing, 0);

    // Absent attributes keep the record's defaults.
    frame = decodeFrame("<f/>");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->y, 0.0f);
    EXPECT_FLOAT_EQ(frame->scaleX, 1.0f);
    EXPECT_EQ(frame->duration, 1);
    EXPECT_TRUE(frame->isTween);
    // Covers both decodes above: leaving an attribute out is normal and must not be logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ArmatureXmlReaderTest, EasingsBlendsAndDelaysFollowTheEditorsConventions)
{
    // Only "2" and "NaN" change on the way in, to 3 and 0; the other numbers are kept. Movements
    // and key frames must apply the same mapping, so each value is written on both.
    const struct {
        const char* twE;
        int easing;
    } easings[] = {{"2", 3}, {"NaN", 0}, {"-1", -1}, {"1", 1}, {"3", 3}};
    for (const auto& c : easings) {
        const std::string twE = std::string("twE=\"") + c.twE + "\"";
        ASSERT_TRUE(decodeHero(R"(<mov name="m" )" + twE + R"(><b name="body"><f )" + twE + "/></b></mov>"));
        EXPECT_EQ(manager()->getAnimationData("hero")->getMovement("m")->tweenEasing, c.easing) << c.twE;
        EXPECT_EQ(track("hero", "m", "body")->getFrameData(0)->tweenEasing, c.easing) << c.twE;
    }

    // 12 stands for a number without a mode of its own and gives the same pair as "1". That
    // differs from leaving bd out, which keeps the record's STRAIGHT_ALPHA.
    const struct {
        const char* bd;
        engine::BlendFunc blend;
    } blends[] = {
        {"0", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        {"1", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {"3", {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}},
        {"5", {GL_ONE, GL_ONE_MINUS_SRC_COLOR}},
        {"8", {GL_SRC_ALPHA, GL_ONE}},
        {"12", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
    };
    for (const auto& c : blends) {
        const FrameData* frame = decodeFrame(std::string("<f bd=\"") + c.bd + "\"/>");
        ASSERT_NE(frame, nullptr) << c.bd;
        EXPECT_EQ(frame->blendFunc, c.blend) << c.bd;
    }

    // The editor counts a positive delay from 1.
    const struct {
        // Only values above zero lose 1: 0.25 becomes -0.75 and 1.5 becomes 0.5, while 0 and -0.5
        // stay as written. The scale beside it must come through unchanged.
        const char* dl;
        float delay;
    } delays[] = {{"0.25", -0.75f}, {"1.5", 0.5f}, {"0", 0.0f}, {"-0.5", -0.5f}};
    for (const auto& c : delays) {
        ASSERT_NE(decodeFrame("<f/>", std::string("sc=\"2\" dl=\"") + c.dl + "\""), nullptr) << c.dl;
        EXPECT_FLOAT_EQ(track("hero", "m", "body")->delay, c.delay) << c.dl;
        EXPECT_FLOAT_EQ(track("hero", "m", "body")->scale, 2.0f) << c.dl;
    }
}

TEST_F(ArmatureXmlReaderTest, ColourTransformsScaleOffsetsAndClampChannels)
{
    // A channel is its multiplier times 2.55 plus its offset, and inside a colorTransform a
    // missing multiplier counts as 0 and a missing offset as 100. Green with 10 and 10 gives 25.5
    // + 10 = 35.5, cut to 35. The fraction is cut before the range check, so -25.5 is logged as
    // -25 and then becomes 0.
    const struct {
        const char* attributes;
        int a, r, g, b;
        const char* logged;
    } cases[] = {
        // 50 * 2.55 + 100 = 227.5, truncated.
        {R"(aM="50")", 227, 100, 100, 100, nullptr},
        {R"(a="0" r="255" g="10" gM="10")", 0, 255, 35, 100, nullptr},
        {R"(a="100" aM="100")", 255, 100, 100, 100, "colour channel \"a\" 355 is outside 0..255; 255 is used"},
        {R"(r="0" rM="-10")", 100, 0, 100, 100, "colour channel \"r\" -25 is outside 0..255; 0 is used"},
    };
    for (const auto& c : cases) {
        // Captured lines pile up over the loop, so without this the message of one case could
        // satisfy or spoil the check of the next.
        log.lines().clear();
        FrameData* frame = decodeFrame(std::string("<f><colorTransform ") + c.attributes + "/></f>");
        ASSERT_NE(frame, nullptr) << c.attributes;
        EXPECT_TRUE(frame->isUseColorInfo) << c.attributes;
        // Color4B takes alpha last, whereas the table lists it first.
        EXPECT_EQ(frame->getColor(), engine::Color4B(c.r, c.g, c.b, c.a)) << c.attributes;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.attributes;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.attributes;
        }
    }
    // With no colorTransform the colour is opaque white and marked unused; the offset of 100
    // applies only once the element is present.
    FrameData* plain = decodeFrame("<f/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isUseColorInfo);
    EXPECT_EQ(plain->getColor(), engine::Color4B(255, 255, 255, 255));
}

TEST_F(ArmatureXmlReaderTest, TracksCountFramesFromDurationsUnwrapAndClose)
{
    // Start frames are running sums of the durations: 2, 3 and 5 put the key frames at 0, 2 and 5.
    // A closing frame follows at the total, 10, and repeats the last key frame, including its
    // duration of 5.
    ASSERT_TRUE(decodeHero(R"(<mov name="walk" dr="10" to="4" drTW="30" lp="0">
        <b name="body"><f dr="2" kX="170"/><f dr="3" kX="-170"/><f dr="5" kY="45"/></b></mov>
        <mov name="idle"/>)"));
    editor::AnimationData* animation = manager()->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "idle"}));
    const editor::MovementData* walk = animation->getMovement("walk");
    EXPECT_EQ(walk->duration, 10);
    EXPECT_EQ(walk->durationTo, 4);
    EXPECT_EQ(walk->durationTween, 30);
    EXPECT_FALSE(walk->loop);
    // Looping is the default, so only the explicit lp="0" of "walk" turns it off.
    EXPECT_TRUE(animation->getMovement("idle")->loop);

    MovementBoneData* body = track("hero", "walk", "body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(frameIds(body), (std::vector<int>{0, 2, 5, 10}));
    EXPECT_FLOAT_EQ(body->duration, 10.0f);
    // 170 and -170 degrees lie 20 degrees apart the short way round.
    EXPECT_NEAR(body->getFrameData(0)->skewX, 170.0f * kDegree - 2.0 * M_PI, 1e-5);
    // The later frame keeps its angle and the earlier one moves by a full turn: 170 - 360 = -190,
    // which is 20 degrees from -170. The step from -170 to the third frame's 0 is under half a
    // turn and needs no change.
    EXPECT_NEAR(body->getFrameData(1)->skewX, -170.0f * kDegree, 1e-6);
    const FrameData* closing = body->getFrameData(3);
    EXPECT_NEAR(closing->skewY, -45.0f * kDegree, 1e-6);
    EXPECT_EQ(closing->duration, 5);
}

TEST_F(ArmatureXmlReaderTest, ParentTracksReexpressKeyFramesInTheParentFrameInForce)
{
    // "arm" comes first: its parent track is found by name wherever it stands. The body
    // holds (10, 0) for frames 0-1, (100, 5) for frames 2-4 and (50, 0) from frame 5 on.
    ASSERT_TRUE(decodeHero(R"(
        <mov name="walk">
          <b name="arm"><f dr="1" x="15"/><f dr="2" x="15"/><f dr="4" x="15"/><f dr="1" x="15" y="-5"/></b>
          <b name="body"><f dr="2" x="10"/><f dr="3" x="100" y="-5"/><f dr="2" x="50"/></b>
        </mov>
        <mov name="alone"><b name="arm"><f x="15"/></b></mov>
        <mov name="turn">
          <b name="body"><f kX="90" kY="90"/></b>
          <b name="arm"><f x="6" y="-8" kX="90" kY="90"/></b>
        </mov>)"));

    MovementBoneData* arm = track("hero", "walk", "arm");
    ASSERT_NE(arm, nullptr);
    // The arm's durations 1, 2, 4 and 1 start its frames at 0, 1, 3 and 7, with the closing frame
    // at 8. Re-expressing them in the parent's frame leaves these times alone.
    EXPECT_EQ(frameIds(arm), (std::vector<int>{0, 1, 3, 7, 8}));
    // The frame at 7 starts after the body's last frame, which stays in force.
    const struct {
        // The parent's position is subtracted as held, without blending towards its next key
        // frame. At frame 1 the body is still at 10, so 15 - 10 = 5; at frame 3 it is at (100, 5),
        // which gives (-85, -5). At frame 7 the arm's y of -5 has become 5 and the body is at (50,
        // 0), so the result is (-35, 5), and the closing frame repeats it.
        float x, y;
    } expected[] = {{5, 0}, {5, 0}, {-85, -5}, {-35, 5}, {-35, 5}};
    for (size_t i = 0; i < arm->frameList.size(); ++i) {
        EXPECT_NEAR(arm->getFrameData(static_cast<int>(i))->x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(arm->getFrameData(static_cast<int>(i))->y, expected[i].y, 1e-4) << i;
    }
    // The parent's own track stays as the file has it.
    EXPECT_FLOAT_EQ(track("hero", "walk", "body")->getFrameData(1)->x, 100.0f);
    // Without a parent track the frames stay as they are.
    EXPECT_FLOAT_EQ(track("hero", "alone", "arm")->getFrameData(0)->x, 15.0f);

    // Turned with its parent, the arm has no turn of its own and keeps its distance.
    const FrameData* turned = track("hero", "turn", "arm")->getFrameData(0);
    EXPECT_NEAR(turned->skewX, 0.0f, 1e-5);
    EXPECT_NEAR(turned->skewY, 0.0f, 1e-5);
    // The flipped position (6, 8) lies 10 from the parent's origin, and a rotation keeps that
    // distance.
    EXPECT_NEAR(std::hypot(turned->x, turned->y), 10.0f, 1e-4);
    // Distance alone would also hold if the position had not been turned. A quarter turn takes x
    // from 6 to 8 or -8, either of which is more than 1 away.
    EXPECT_GT(std::fabs(turned->x - 6.0f), 1.0f);
}

TEST_F(ArmatureXmlReaderTest, ToolVersionTwoReadsTheEngineAttributes)
{
    // The switch is inclusive, so 2.0 already reads the engine attributes. Below it the frame
    // takes 100 and -50 and the pivot is 10 / 20 = 0.5; from 2.0 on the frame takes 7 and -3 and
    // the pivot is 5 / 20 = 0.25.
    const struct {
        const char* version;
        float x, y, pivotX;
    } cases[] = {{"1.9", 100.0f, -50.0f, 0.5f}, {"2.0", 7.0f, -3.0f, 0.25f}, {"2.5", 7.0f, -3.0f, 0.25f}};
    for (const auto& c : cases) {
        const std::string root = std::string("version=\"") + c.version + "\"";
        const FrameData* frame = decodeFrame(R"(<f x="100" y="50" engine_x="7" engine_y="3"/>)", "", root);
        ASSERT_NE(frame, nullptr) << c.version;
        EXPECT_FLOAT_EQ(frame->x, c.x) << c.version;
        EXPECT_FLOAT_EQ(frame->y, c.y) << c.version;
        ASSERT_TRUE(decodeXml("<skeleton " + root + R"(><TextureAtlas><SubTexture name="t" pX="10" pY="5"
            engine_pX="5" engine_pY="5" width="20" height="10"/></TextureAtlas></skeleton>)"));
        EXPECT_FLOAT_EQ(manager()->getTextureData("t")->pivotX, c.pivotX) << c.version;
        // Both pY and engine_pY are 5 of a height of 10, so this pivot is the same for each
        // version.
        EXPECT_FLOAT_EQ(manager()->getTextureData("t")->pivotY, 0.5f) << c.version;
    }
    // A file without a version reads the plain attributes, whatever was read before.
    const FrameData* frame = decodeFrame(R"(<f x="100" engine_x="7"/>)");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->x, 100.0f);
}

TEST_F(ArmatureXmlReaderTest, TexturesTakePivotsFromTheTopAndContoursFlipY)
{
    ASSERT_TRUE(decodeXml(R"(<skeleton><TextureAtlas>
        <SubTexture name="arm" pX="5" pY="2" width="20" height="10">
          <con><con_vt x="0" y="0"/><con_vt x="1" y="2"/><con_vt x="3" y="4"/></con>
        </SubTexture>
        <SubTexture name="bare"/>
        <SubTexture name="flat" pX="1" pY="1" width="4" height="0"/>
    </TextureAtlas></skeleton>)"));
    editor::TextureData* texture = manager()->getTextureData("arm");
    ASSERT_NE(texture, nullptr);
    // Pivots are fractions of the size, with y measured from the bottom: 5 / 20 = 0.25 across and
    // (10 - 2) / 10 = 0.8 up. Contour points keep their units and only have y negated.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.8f);
    ASSERT_EQ(texture->contourDataList.size(), 1u);
    EXPECT_EQ(texture->getContourData(0)->vertexList,
        (std::vector<engine::Vec2>{engine::Vec2(0, 0), engine::Vec2(1, -2), engine::Vec2(3, -4)}));
    // "bare" has neither pivot nor size, while "flat" has both pivots but a height of 0, which
    // cannot be divided by. The fallback covers both axes together: x of "flat" is 0.5 and not 1 /
    // 4.
    for (const char* name : {"bare", "flat"}) {
        ASSERT_NE(manager()->getTextureData(name), nullptr) << name;
        EXPECT_FLOAT_EQ(manager()->getTextureData(name)->pivotX, 0.5f) << name;
        EXPECT_FLOAT_EQ(manager()->getTextureData(name)->pivotY, 0.5f) << name;
        EXPECT_TRUE(log.contains(std::string("texture \"") + name + "\" lacks a pivot or a positive size")) << name;
    }
}

TEST_F(ArmatureXmlReaderTest, NumbersReadTheSameUnderACommaDecimalLocale)
{
    const FrameData* frame = nullptr;
    float delay = 0.0f;
    {
        // Under such a locale the C library's number parsing stops at the point and would read
        // "2.5" as 2. The locale lasts only for this block, so the checks run after it has ended.
        const testsupport::CommaDecimalLocale locale;
        if (!locale.active()) {
            // Skipping returns from the test at once, so the null frame is not read below.
            GTEST_SKIP() << "localedef cannot build a comma-decimal locale here";
        }
        frame = decodeFrame(R"(<f engine_x="2.5" engine_y="-0.5" kX="45.5" cX="1.25"/>)", R"(dl="0.75")",
            R"(version="2.5")");
        ASSERT_NE(frame, nullptr);
        delay = track("hero", "m", "body")->delay;
    }
    EXPECT_FLOAT_EQ(context.toolVersion, 2.5f);
    EXPECT_FLOAT_EQ(frame->x, 2.5f);
    EXPECT_FLOAT_EQ(frame->y, 0.5f);
    EXPECT_FLOAT_EQ(frame->skewX, 45.5f * kDegree);
    EXPECT_FLOAT_EQ(frame->scaleX, 1.25f);
    // The usual shift applies to the exact fraction: 0.75 - 1 = -0.25.
    EXPECT_FLOAT_EQ(delay, -0.25f);
}

TEST_F(ArmatureXmlReaderTest, TextThatIsNotAnArmatureDocumentIsRefused)
{
    // Five hundred nested elements, none of them closed, must end in an ordinary refusal like the
    // short broken texts.
    std::string deep;
    for (int i = 0; i < 500; ++i) {
        deep += "<a>";
    }
    const struct {
        std::string text;
        const char* logged;
    } refused[] = {
        {"", "anim/test.xml: not valid XML"},
        {"<skeleton><armatures>", "anim/test.xml: not valid XML"},
        {"<skeleton></other>", "anim/test.xml: not valid XML"},
        {deep, "anim/test.xml: not valid XML"},
        {"<?xml version=\"1.0\"?><!-- nothing else -->", "anim/test.xml: the armature file has no root element"},
    };
    for (const auto& c : refused) {
        log.lines().clear();
        EXPECT_FALSE(decodeXml(c.text)) << c.text.substr(0, 40);
        // Exactly one message per refusal is expected. The assertion also guards the lines()[0]
        // below, which needs a line to exist.
        ASSERT_EQ(log.lines().size(), 1u) << c.text.substr(0, 40);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
    }
    // A document of other elements is XML all the same: it holds no records.
    EXPECT_TRUE(decodeXml("<plist><dict/></plist>"));
    // No decode in this test may leave records, so the manager has no entry under the file name,
    // neither from the refused texts nor from the accepted plist.
    EXPECT_EQ(manager()->getRelativeData(context.fileName), nullptr);
}

TEST_F(ArmatureXmlReaderTest, ValuesNoFileMayHoldAreLoggedAndMadeSafe)
{
    // A bad value costs only itself or the record that cannot stand without it, and the decode as
    // a whole still succeeds. Some expected messages name a position counted from the skeleton
    // line, so adding or joining lines in this text changes them.
    ASSERT_TRUE(decodeXml(R"(<skeleton version="1.x">
  <armatures>
    <armature name="hero">
      <b name="body" z="top"/>
      <b name="lost" parent="nobody"/>
    </armature>
    <armature name="loop"><b name="a" parent="b"/><b name="b" parent="a"/></armature>
  </armatures>
  <animations>
    <animation name="ghost"><mov name="m"/></animation>
    <animation name="hero">
      <mov name="m" dr="-4" to="99999999999" lp="yes">
        <b name="nobody"><f/></b>
        <b><f/></b>
        <b name="body"><f x="nan" y="1,5" kX="inf" dr="-2" dI="-5" bd="3.7" tweenFrame="maybe"/><f dr="2"/></b>
        <b name="body"><f x="1"/></b>
      </mov>
    </animation>
  </animations>
</skeleton>)"));

    EXPECT_FLOAT_EQ(context.toolVersion, 0.0f);
    // The two bones are each other's parent, so the whole armature is dropped. A parent that
    // merely does not exist costs less: "lost" stays and becomes a root bone.
    EXPECT_EQ(manager()->getArmatureData("loop"), nullptr);
    editor::ArmatureData* hero = manager()->getArmatureData("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getBoneData("body")->zOrder, 0);
    EXPECT_TRUE(hero->getBoneData("lost")->parentName.empty());
    EXPECT_EQ(manager()->getAnimationData("ghost"), nullptr);

    const editor::MovementData* movement = manager()->getAnimationData("hero")->getMovement("m");
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->duration, 0);
    // 99999999999 does not fit a 32-bit integer, so it is logged as no whole number and the
    // default 0 remains.
    EXPECT_EQ(movement->durationTo, 0);
    EXPECT_TRUE(movement->loop);
    // Of the four tracks, one names an unknown bone, one names none and one repeats "body", which
    // leaves a single entry.
    EXPECT_EQ(movement->movBoneDataDic.size(), 1u);
    MovementBoneData* body = track("hero", "m", "body");
    ASSERT_NE(body, nullptr);
    // The duration of -2 becomes 0, so the second frame also starts at 0, and its 2 puts the
    // closing frame at 2. The repeated track would have given other frames, which shows that the
    // first was kept.
    EXPECT_EQ(frameIds(body), (std::vector<int>{0, 0, 2}));
    const FrameData* frame = body->getFrameData(0);
    EXPECT_FLOAT_EQ(frame->x, 0.0f);
    EXPECT_FLOAT_EQ(frame->y, 0.0f);
    EXPECT_FLOAT_EQ(frame->skewX, 0.0f);
    EXPECT_EQ(frame->duration, 0);
    EXPECT_EQ(frame->displayIndex, -1);
    EXPECT_TRUE(frame->isTween);
    // A fraction is cut off, as the editor's own reader does.
    EXPECT_EQ(frame->blendFunc, (engine::BlendFunc{GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}));

    // Every replaced or dropped item must leave a message that names it, so that the author of a
    // file can find the cause.
    for (const char* text : {"\"version\" of <skeleton> is \"1.x\", not a number",
             "\"z\" of <b> is \"top\", not a whole number", "names the missing parent \"nobody\"",
             "armature \"loop\" have a parent cycle", "animation \"ghost\" has no armature of its name",
             "\"dr\" -4 of <mov> at line 12 is outside 0..16777216; 0 is used",
             "\"to\" of <mov> is \"99999999999\", not a whole number", "\"lp\" of <mov> is \"yes\"",
             "line 13: a track of movement \"m\" names no bone of armature \"hero\"",
             "line 14: a track of movement \"m\" names no bone", "\"x\" of <f> is \"nan\", not a number",
             "\"y\" of <f> is \"1,5\", not a number", "\"kX\" of <f> is \"inf\"", "\"dr\" -2 of <f> at line 15",
             "display index -5 is below -1", "\"tweenFrame\" of <f> is \"maybe\", not true, false or a number",
             "line 16: movement \"m\" has a second track of bone \"body\"; the first is kept"}) {
        EXPECT_TRUE(log.contains(text)) << text;
    }
}

} // namespace
