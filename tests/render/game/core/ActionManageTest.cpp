/*
 * Checks how ActionManage lends pooled armatures and flies coins to a target. The tests take
 * armatures by index or start a flight on a parent node, then step time and look at the parent's
 * children, their movements, the recorded sounds and the log. Having a parent is what marks an
 * armature as in use, so the tests share that state with the pools. Scripted random draws make the
 * flight times exact.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/scene/Node.h"
#include "game/core/ActionManage.h"
#include "game/core/Sound.h"
#include "tests/render/game/core/GameRenderTest.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/unit/game/data/GameDataTestSupport.h"
#include "tests/unit/game/core/RecordingAudioEngine.h"

namespace {

using editor::Armature;
using gamedatatest::ScriptedRandom;

class ActionManageTest : public gametest::GameRenderTest {
protected:
    // The base class goes first because the parent node is added to its scene. Sound state is
    // reset before the recording engine is installed, so the music switch is initialised against
    // this test's engine.
    void SetUp() override
    {
        GameRenderTest::SetUp();
        resetSoundState();
        setSoundEngine(&audio);
        initMusicSwitch();
        effects = ActionManage::getInstance();
        parent = engine::Node::create();
        scene->addChild(parent);
    }
    void TearDown() override
    {
        // The recording engine is a member of the fixture, so the global pointer to it is cleared
        // while it still exists.
        setSoundEngine(nullptr);
        resetSoundState();
        GameRenderTest::TearDown();
    }

    // The coins of pool A on the parent.
    std::vector<Armature*> coinsOnParent() const
    {
        std::vector<Armature*> coins;
        for (engine::Node* child : parent->getChildren()) {
            // The name is what makes the unchecked cast valid: a child of another class under this
            // name would break it.
            if (child->getName() == "armature_feijinbi") {
                coins.push_back(static_cast<Armature*>(child));
            }
        }
        return coins;
    }
    // Each coin's movement, in order.
    std::vector<std::string> movements() const
    {
        std::vector<std::string> names;
        for (Armature* coin : coinsOnParent()) {
            names.push_back(coin->getAnimation()->getCurrentMovementID());
        }
        return names;
    }
    // The name in the armature's data, which differs from the node name: a coin node is
    // "armature_feijinbi" while its data is "dqita".
    static std::string dataName(const Armature* armature) { return armature->getArmatureData()->name; }

    settingstest::FreshFolders folders;
    gametest::RecordingAudioEngine audio;
    ActionManage* effects = nullptr;
    engine::Node* parent = nullptr;
};

TEST_F(ActionManageTest, ThePoolsHoldTheirArmaturesByIndex)
{
    // A set, so an armature handed out under two indexes or by two pools would count once and
    // lower the total.
    std::set<Armature*> seen;
    for (int i = 0; i < 7; ++i) {
        Armature* coin = effects->getJinbiArmature(i);
        Armature* second = effects->getJinbiArmature2(i);
        ASSERT_NE(coin, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(coin->getName(), "armature_feijinbi");
        EXPECT_EQ(dataName(coin), "dqita");
        EXPECT_EQ(coin->getAnimation()->getCurrentMovementID(), "djinbi_fei");
        EXPECT_EQ(second->getAnimation()->getCurrentMovementID(), "djinbi_fei");
        seen.insert(coin);
        seen.insert(second);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(effects->getBaoxiangArmature(i), nullptr);
        EXPECT_EQ(dataName(effects->getBaoxiangArmature(i)), "dbaoxiang");
        seen.insert(effects->getBaoxiangArmature(i));
    }
    ASSERT_NE(effects->getRenwuArmature(0), nullptr);
    EXPECT_EQ(dataName(effects->getRenwuArmature(0)), "dqita");
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NE(effects->getRenwuArmature(i), nullptr) << i;
        // Nothing but the pools themselves loaded the figures' file: an armature made
        // before it was loaded would have no bones.
        EXPECT_EQ(dataName(effects->getRenwuArmature(i)), "rwdongzuo") << i;
        EXPECT_FALSE(effects->getRenwuArmature(i)->getBoneDic().empty()) << i;
    }
    // Seven coins from each of two pools and three from getBaoxiangArmature: 7 + 7 + 3 = 17. The
    // getRenwuArmature figures are not put in the set.
    EXPECT_EQ(seen.size(), 17u);

    // The first index past the end, or one below zero, gives null. The valid ranges are 0 to 6 for
    // both coin pools, 0 to 2 for getBaoxiangArmature and 0 to 4 for getRenwuArmature.
    EXPECT_EQ(effects->getJinbiArmature(7), nullptr);
    EXPECT_EQ(effects->getJinbiArmature2(-1), nullptr);
    EXPECT_EQ(effects->getBaoxiangArmature(3), nullptr);
    EXPECT_EQ(effects->getRenwuArmature(5), nullptr);
    EXPECT_TRUE(logged("the coin pool has no armature 7"));
}

TEST_F(ActionManageTest, AnArmatureIsLentOnlyWhileItHasNoParent)
{
    Armature* coin = effects->getJinbiArmature(2);
    // A leftover scale, as a shrunken coin might keep; lending must put it back to 1.
    coin->setScale(0.3f);
    EXPECT_EQ(effects->addJinbiArmature(parent, engine::Vec2(40.0f, 50.0f), 2), coin);
    EXPECT_EQ(coin->getParent(), parent);
    EXPECT_EQ(coin->getScale(), 1.0f);
    EXPECT_EQ(coin->getPosition(), engine::Vec2(40.0f, 50.0f));

    // While the coin has a parent, even the plain getter returns null, and a second add leaves it
    // where it is instead of moving it to the scene.
    EXPECT_EQ(effects->getJinbiArmature(2), nullptr);
    EXPECT_EQ(effects->addJinbiArmature(scene, engine::Vec2::ZERO, 2), nullptr);
    EXPECT_TRUE(logged("coin armature 2 is still in use"));
    EXPECT_EQ(coin->getParent(), parent);

    // Detaching the coin is enough to make it available again; no call hands it back to the pool.
    coin->removeFromParent();
    EXPECT_EQ(effects->getJinbiArmature(2), coin);

    Armature* plain = effects->addQitaArmature(parent, engine::Vec2(5.0f, 6.0f), 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dataName(plain), "dqita");
    EXPECT_EQ(plain->getParent(), parent);
    // Both a null parent and an index past the end give null rather than an armature without a
    // place.
    EXPECT_EQ(effects->addQitaArmature(nullptr, engine::Vec2::ZERO, 1), nullptr);
    EXPECT_EQ(effects->addQitaArmature(parent, engine::Vec2::ZERO, 3), nullptr);
}

TEST_F(ActionManageTest, SevenCoinsFlyToTheTargetAndLeaveWhenCollected)
{
    // Every draw 0: burst 0.5 s, drop 0.2 s, flight 0.5 s but the shrink makes it 0.6 s.
    ScriptedRandom random({0});
    effects->feijinbi(parent, engine::Vec2(100.0f, 100.0f), engine::Vec2(400.0f, 300.0f));
    // One sound per coin, played at the launch itself, before any time has passed.
    EXPECT_EQ(audio.effectFiles(), std::vector<std::string>(7, "sounds/jinbi.wav"));
    ASSERT_EQ(coinsOnParent().size(), 7u);
    for (Armature* coin : coinsOnParent()) {
        EXPECT_EQ(coin->getPosition(), engine::Vec2(100.0f, 100.0f));
        EXPECT_TRUE(coin->isVisible());
    }
    // A zero step starts the actions' clocks, so the steps after it count in full.
    advance(0.0f);
    advance(0.1f, 12);
    // Now at 12 x 0.1 + 0.05 = 1.25 s. The flight takes 0.5 + 0.2 + 0.6 = 1.3 s, so the coins
    // still play the flying movement, and the next 0.05 s brings them to the target.
    advance(0.05f);
    EXPECT_EQ(movements(), std::vector<std::string>(7, "djinbi_fei"));
    advance(0.05f);
    ASSERT_EQ(coinsOnParent().size(), 7u);
    EXPECT_EQ(movements(), std::vector<std::string>(7, "dxiushoujinbi"));
    for (Armature* coin : coinsOnParent()) {
        EXPECT_NEAR(coin->getPositionX(), 400.0f, 0.01f);
        EXPECT_NEAR(coin->getPositionY(), 300.0f, 0.01f);
        EXPECT_FLOAT_EQ(coin->getScale(), 1.0f);
    }
    // The collect movement lasts 18 frames.
    advance(1.0f / 60.0f, 30);
    // The coins leave the parent by themselves when the collect movement ends, which also frees
    // them for another flight.
    EXPECT_TRUE(coinsOnParent().empty());
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ActionManageTest, ACoinStillFlyingSitsOutTheNextFlight)
{
    ScriptedRandom random({0});
    effects->feijinbi(parent, engine::Vec2(100.0f, 100.0f), engine::Vec2(400.0f, 300.0f));
    advance(0.0f);
    // A quarter second into a 1.3 s flight, so the seven coins still have their parent and none
    // can be lent.
    advance(0.25f);
    Armature* first = effects->getJinbiArmature(0);
    EXPECT_EQ(first, nullptr);
    engine::Node* other = engine::Node::create();
    scene->addChild(other);
    // Drops the first flight's seven sounds, so the checks below count only what later flights
    // play.
    audio.calls.clear();
    effects->feijinbi(other, engine::Vec2(0.0f, 0.0f), engine::Vec2(10.0f, 10.0f));
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(coinsOnParent().size(), 7u);

    // Once collected, the coins fly again.
    advance(0.1f, 20);
    // 0.25 + 20 x 0.1 = 2.25 s have passed, beyond the 1.3 s flight and the collect movement after
    // it.
    ASSERT_TRUE(coinsOnParent().empty());
    effects->feijinbi(other, engine::Vec2(0.0f, 0.0f), engine::Vec2(10.0f, 10.0f));
    EXPECT_EQ(other->getChildrenCount(), 7u);
    EXPECT_EQ(audio.effectFiles().size(), 7u);

    effects->feijinbi(nullptr, engine::Vec2::ZERO, engine::Vec2::ZERO);
    EXPECT_TRUE(logged("flying coins need a parent"));
}

TEST_F(ActionManageTest, TheFlightLooksLikeCoinsBurstingOut)
{
    // Varied draws spread the coins out, where equal ones would send them along the same path.
    ScriptedRandom random({37, 181, 1, 2, 3, 12, 140, 20, 2, 1, 0, 5, 90, 60, 0, 0, 1, 9});
    effects->feijinbi(parent, engine::Vec2(425.0f, 200.0f), engine::Vec2(760.0f, 460.0f));
    advance(0.0f);
    advance(1.0f / 60.0f, 30);
    draw();
    const std::string path = screenshot("savlen-flying-coins.png");
    // A coin is golden where it lies.
    int golden = 0;
    // A coin's position serves directly as a pixel position because the parent stays at the
    // origin. The scene must be drawn before the pixels are read.
    for (Armature* coin : coinsOnParent()) {
        const std::array<uint8_t, 4> pixel =
            pixelAtGL(static_cast<int>(coin->getPositionX()), static_cast<int>(coin->getPositionY()));
        golden += pixel[0] > 180 && pixel[1] > 120 && pixel[2] < 120 ? 1 : 0;
    }
    // Two of the seven coins may miss the colour test, for instance when another part of the
    // picture lies over that point.
    EXPECT_GE(golden, 5) << path;
}

} // namespace
