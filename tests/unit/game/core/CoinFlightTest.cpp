/*
 * Flies coins through a scene whose time is stepped by hand, with scripted draws, so each position
 * can be worked out beforehand. fly() adds a coin and starts its flight, whose ending counts into
 * arrivals; advance() then moves the clock to the end of a stage: burst, drop, or flight with
 * shrink. The script has to be in place before fly(), because a coin takes its six draws there.
 */
#include <gtest/gtest.h>

#include "engine/scene/CallFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sequence.h"
#include "game/core/ActionManage.h"
#include "tests/support/SceneFixture.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

using gamedatatest::ScriptedRandom;

class CoinFlightTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        scene = runScene();
    }

    // A coin at from flying to (400, 300); time starts with the first step.
    engine::Node* fly(const engine::Vec2& from)
    {
        engine::Node* coin = engine::Node::create();
        coin->setPosition(from);
        scene->addChild(coin);
        coin->runAction(ActionManage::coinFlight(from, engine::Vec2(400.0f, 300.0f),
            engine::CallFunc::create([this] { ++arrivals; })));
        scheduler()->update(0.0f);
        return coin;
    }
    void advance(float seconds) { scheduler()->update(seconds); }

    engine::Scene* scene = nullptr;
    int arrivals = 0;
};

void expectAt(const engine::Node* node, float x, float y)
{
    EXPECT_NEAR(node->getPositionX(), x, 0.01f);
    EXPECT_NEAR(node->getPositionY(), y, 0.01f);
}

TEST_F(CoinFlightTest, BurstDropAndFlightFollowTheDraws)
{
    // dx = 50 - 100, dy = 399 mod 200 - 100; burst 0.7 s, drop 0.2 s, flight 0.8 s, drop 19.
    ScriptedRandom random({50, 399, 2, 0, 3, 19});
    engine::Node* coin = fly(engine::Vec2(100.0f, 100.0f));
    advance(0.7f);
    expectAt(coin, 50.0f, 199.0f);
    advance(0.2f);
    expectAt(coin, 50.0f, 180.0f);
    EXPECT_FLOAT_EQ(coin->getScale(), 1.0f);
    // The shrink to half size takes 0.6 s, less than this flight's 0.8 s, so the coin is already
    // small but has not arrived.
    advance(0.6f);
    EXPECT_NEAR(coin->getScale(), 0.5f, 0.001f);
    EXPECT_EQ(arrivals, 0);
    advance(0.2f);
    expectAt(coin, 400.0f, 300.0f);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(CoinFlightTest, AShortFlightStillWaitsForTheShrink)
{
    // The lowest draws: burst to (-100, -100) off from in 0.5 s, no drop, flight 0.5 s.
    ScriptedRandom random({0});
    engine::Node* coin = fly(engine::Vec2(100.0f, 100.0f));
    advance(0.5f);
    expectAt(coin, 0.0f, 0.0f);
    advance(0.2f);
    expectAt(coin, 0.0f, 0.0f);
    advance(0.5f);
    expectAt(coin, 400.0f, 300.0f);
    // The coin is in place after 0.5 s of flight, but the ending waits for the 0.6 s shrink: 0.5 +
    // 0.2 + 0.6 = 1.3 s in all.
    EXPECT_EQ(arrivals, 0);
    advance(0.1f);
    EXPECT_NEAR(coin->getScale(), 0.5f, 0.001f);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(CoinFlightTest, TheBurstPointStaysWithinAHundredOfTheStart)
{
    // Six draws for each coin. 199 - 100 = 99 is the furthest offset upwards and 0 - 100 = -100
    // downwards; 200 wraps to 0, so low starts its burst with -100.
    ScriptedRandom random({199, 0, 0, 0, 0, 0, 200, 399, 0, 0, 0, 0});
    const engine::Vec2 from(300.0f, 200.0f);
    engine::Node* high = fly(from);
    engine::Node* low = fly(from);
    advance(0.5f);
    expectAt(high, 399.0f, 100.0f);
    expectAt(low, 200.0f, 299.0f);
}

} // namespace
