/*
 * Drives particle emitters through emission, motion, ageing and removal and compares the results
 * with values worked out by hand. Most tests load a configuration or start from a motionless
 * emitter that adds particles on request, then call update with a chosen time step and read the
 * particle pool. The recording emitter also keeps what an update hands over for drawing, which
 * shows where particles appear relative to the emitter. Tests of parents and automatic removal go
 * through the scheduler instead, since there it matters whether the emitter is running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Scheduler.h"
#include "tests/unit/scene/ParticleTestSupport.h"

namespace {

using engine::Color4F;
using engine::ParticleSystem;
using engine::Vec2;
using particletest::RecordingSystem;

class ParticleEmissionTest : public particletest::ParticleTest {
protected:
    // One particle at the origin that does not move unless told to, living `life`.
    RecordingSystem* still(float life)
    {
        // Equal start and end values give zero change over the life, so a test sees only the
        // changes it sets up itself.
        RecordingSystem* system = RecordingSystem::create(10);
        system->setLife(life);
        system->setStartSize(10.0f);
        system->setEndSize(10.0f);
        system->setStartColor(Color4F::WHITE);
        system->setEndColor(Color4F::WHITE);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        system->setEmissionRate(0.0f);
        return system;
    }

    // Refers to the pool slot itself, not to a copy, so a reference taken before an update shows
    // the values after it.
    static const ParticleSystem::Particle& first(const ParticleSystem* system) { return system->getParticles()[0]; }
};

TEST_F(ParticleEmissionTest, RateIsPoolOverLifeAndEmitsWhatTheCounterHolds)
{
    // Time collects in the counter, and one particle costs 1 / rate seconds. For 100 particles
    // living 2 s that is 0.02 s, so 0.05 s pays for 2 and leaves 0.01. In the third case an
    // interval of 0.1 s turns 0.26 into 2 particles with 0.06 left; the second update makes that
    // 0.32, which gives 3 more and leaves 0.02. In the last, 4 particles at 0.005 s each use 0.02
    // of the second, and the full pool leaves 0.98 unspent.
    const struct {
        int pool;
        float life;
        float dt;
        int updates;
        int emitted;
        float counterLeft;
    } cases[] = {
        {100, 2.0f, 0.05f, 1, 2, 0.01f}, // 50 per second
        {10, 1.0f, 0.25f, 1, 2, 0.05f},  // 10 per second
        {10, 1.0f, 0.26f, 2, 5, 0.02f},  // the counter carries over
        {5, 0.1f, 0.05f, 1, 2, 0.01f},   // 50 per second
        {5, 100.0f, 1.0f, 1, 0, 1.0f},   // one every 20 s
        {4, 0.02f, 1.0f, 1, 4, 0.98f},   // the pool fills and emission stops
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.pool << " particles living " << c.life << ", " << c.updates << " x " << c.dt);
        RecordingSystem* system = RecordingSystem::create(0);
        // The configured life is a thousand times the case's, so even 0.02 s becomes 20 s and
        // outlasts the steps.
        ASSERT_TRUE(system->initWithDictionary(gravityConfig(c.pool, c.life * 1000.0f), ""));
        // Long-lived particles so none die; the rate is that of the life asked for.
        system->setEmissionRate(static_cast<float>(c.pool) / c.life);
        for (int i = 0; i < c.updates; ++i) {
            system->update(c.dt);
        }
        EXPECT_EQ(system->getParticleCount(), c.emitted);
        EXPECT_NEAR(system->getEmitCounter(), c.counterLeft, 1e-4f);
    }

    RecordingSystem* fromList = RecordingSystem::create(0);
    ASSERT_TRUE(fromList->initWithDictionary(gravityConfig(100, 2.0f), ""));
    EXPECT_FLOAT_EQ(fromList->getEmissionRate(), 50.0f);
}

TEST_F(ParticleEmissionTest, DurationEndsEmissionAndLiveParticlesPlayOut)
{
    RecordingSystem* timed = RecordingSystem::create(0);
    engine::VariantMap config = gravityConfig(100, 2.0f);
    config["duration"] = 0.5f;
    ASSERT_TRUE(timed->initWithDictionary(config, ""));
    timed->update(0.2f);
    timed->update(0.2f);
    EXPECT_TRUE(timed->isActive());
    const int emitted = timed->getParticleCount();
    timed->update(0.2f);
    EXPECT_FALSE(timed->isActive());
    // Three steps of 0.2 s make 0.6, but the elapsed time is cut back to the duration. Stopping
    // also empties the counter, so no saved-up time is left to emit from.
    EXPECT_FLOAT_EQ(timed->getElapsed(), 0.5f);
    EXPECT_EQ(timed->getEmitCounter(), 0.0f);
    const int afterStop = timed->getParticleCount();
    EXPECT_GT(afterStop, emitted); // the last update still emitted
    timed->update(0.2f);
    EXPECT_EQ(timed->getParticleCount(), afterStop);
    // Particles go on ageing after emission has ended, and a step this long uses up what life they
    // have left.
    timed->update(2.0f);
    EXPECT_EQ(timed->getParticleCount(), 0);

    RecordingSystem* forever = RecordingSystem::create(0);
    ASSERT_TRUE(forever->initWithDictionary(gravityConfig(100, 2.0f), ""));
    for (int i = 0; i < 100; ++i) {
        forever->update(1.0f);
    }
    EXPECT_TRUE(forever->isActive());
    EXPECT_GT(forever->getParticleCount(), 0);

    // resetSystem starts again and kills the live particles at the next update.
    timed->resetSystem();
    EXPECT_TRUE(timed->isActive());
    EXPECT_EQ(timed->getElapsed(), 0.0f);
}

TEST_F(ParticleEmissionTest, ColourSizeAndSpinChangeLinearlyOverTheLife)
{
    RecordingSystem* system = still(1.0f);
    system->setStartColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    system->setEndColor(Color4F(0.0f, 0.0f, 1.0f, 0.0f));
    system->setEndSize(30.0f);
    system->setEndSpin(90.0f);
    ASSERT_TRUE(system->addParticle());
    // A quarter of the one-second life has passed: red falls from 1 to 0.75, the size grows from
    // 10 by a quarter of 20 to 15, and the spin reaches a quarter of 90 degrees.
    system->update(0.25f);
    const ParticleSystem::Particle& p = first(system);
    EXPECT_NEAR(p.timeToLive, 0.75f, 1e-6f);
    EXPECT_NEAR(p.color.r, 0.75f, 1e-6f);
    EXPECT_NEAR(p.color.b, 0.25f, 1e-6f);
    EXPECT_NEAR(p.color.a, 0.75f, 1e-6f);
    EXPECT_NEAR(p.size, 15.0f, 1e-5f);
    EXPECT_NEAR(p.rotation, 22.5f, 1e-5f);
    ASSERT_EQ(system->drawn.size(), 1u);
    EXPECT_EQ(system->getParticleIndex(), 1);
    // The two steps add up to exactly the life of 1 s, so a particle with no time left counts as
    // dead and is not drawn once more.
    system->update(0.75f);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_TRUE(system->drawn.empty());

    // End size -1: the start size stays.
    RecordingSystem* constant = still(1.0f);
    constant->setStartSize(12.0f);
    constant->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    constant->addParticle();
    constant->update(0.5f);
    EXPECT_EQ(first(constant).size, 12.0f);
}

TEST_F(ParticleEmissionTest, GravityModeMovesWithoutPullAtTheOriginAndMirrorsOnlyTheMotion)
{
    for (const int flipped : {1, -1}) {
        SCOPED_TRACE(flipped);
        RecordingSystem* system = still(10.0f);
        system->setSpeed(100.0f);
        system->setGravity(Vec2(0.0f, -10.0f));
        system->setRadialAccel(50.0f);
        system->setTangentialAccel(40.0f);
        system->setYCoordFlipped(flipped);
        system->addParticle();
        system->update(0.1f);
        // At the origin only gravity acts; flipping mirrors the step, not gravity.
        const ParticleSystem::Particle& p = first(system);
        // At the origin the position has no direction, so radial and tangential pull vanish.
        // Gravity adds -10 * 0.1 = -1 to the speed first, and the step then uses the new speed: x
        // moves 100 * 0.1 = 10 and y moves -1 * 0.1 = -0.1, or +0.1 when flipped.
        EXPECT_NEAR(p.modeA.dir.x, 100.0f, 1e-4f);
        EXPECT_NEAR(p.modeA.dir.y, -1.0f, 1e-4f);
        EXPECT_NEAR(p.pos.x, 10.0f, 1e-4f);
        EXPECT_NEAR(p.pos.y, -0.1f * flipped, 1e-5f);
        // Away from it the radial pull adds along the position, the tangential across.
        const Vec2 radial = p.pos.getNormalized();
        // Copied, because p refers to the live slot and the next update overwrites it.
        const Vec2 before = p.modeA.dir;
        system->update(0.1f);
        // The pulls are computed from the position before the step. The tangential direction is
        // the radial one turned a quarter circle, (x, y) to (-y, x).
        const Vec2 expected = before + (radial * 50.0f + Vec2(-radial.y, radial.x) * 40.0f + Vec2(0.0f, -10.0f)) * 0.1f;
        EXPECT_NEAR(first(system).modeA.dir.x, expected.x, 1e-3f);
        EXPECT_NEAR(first(system).modeA.dir.y, expected.y, 1e-3f);
    }

    RecordingSystem* turning = still(10.0f);
    turning->setSpeed(10.0f);
    turning->setAngle(90.0f);
    turning->setRotationIsDir(true);
    turning->addParticle();
    // The rotation takes the emission angle with its sign turned round. It is set when the
    // particle is added, so no update is needed.
    EXPECT_NEAR(first(turning).rotation, -90.0f, 1e-3f);
}

TEST_F(ParticleEmissionTest, RadiusModeOrbitsTowardsTheEndRadius)
{
    for (const int flipped : {1, -1}) {
        SCOPED_TRACE(flipped);
        RecordingSystem* system = still(1.0f);
        system->setEmitterMode(ParticleSystem::Mode::RADIUS);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        system->setStartRadius(100.0f);
        system->setEndRadius(0.0f);
        system->setRotatePerSecond(90.0f);
        system->setYCoordFlipped(flipped);
        system->addParticle();
        system->update(0.5f);
        const ParticleSystem::Particle& p = first(system);
        // Half the life takes the radius from 100 halfway to 0, and 90 degrees per second for 0.5
        // s gives 45 degrees.
        EXPECT_NEAR(p.modeB.radius, 50.0f, 1e-4f);
        EXPECT_NEAR(p.modeB.angle, 0.25f * static_cast<float>(M_PI), 1e-5f);
        // The particle sits opposite to its angle: x is minus the cosine times the radius, about
        // -35.36, and y is minus the sine times the radius, with its sign turned again when
        // flipped.
        EXPECT_NEAR(p.pos.x, -50.0f * std::sqrt(0.5f), 1e-3f);
        EXPECT_NEAR(p.pos.y, -50.0f * std::sqrt(0.5f) * flipped, 1e-3f);
    }

    RecordingSystem* constant = still(1.0f);
    constant->setEmitterMode(ParticleSystem::Mode::RADIUS);
    constant->setStartRadius(30.0f);
    constant->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    constant->addParticle();
    constant->update(0.5f);
    EXPECT_EQ(first(constant).modeB.radius, 30.0f);
}

TEST_F(ParticleEmissionTest, PositionTypeDecidesWhetherParticlesFollowTheEmitter)
{
    using Type = ParticleSystem::PositionType;
    // Drawn positions are relative to the emitter. A free particle stays put in the world, so
    // moving the emitter by 50 leaves it at -50 and moving the parent by 30 leaves it at -30. A
    // relative one stays put within the parent and therefore lags only when the emitter itself
    // moves. A grouped one goes along with both.
    const struct {
        Type type;
        bool moveParent;
        Vec2 drawnAt;
    } cases[] = {
        {Type::FREE, false, Vec2(-50.0f, 0.0f)},
        {Type::RELATIVE, false, Vec2(-50.0f, 0.0f)},
        {Type::GROUPED, false, Vec2(0.0f, 0.0f)},
        {Type::FREE, true, Vec2(-30.0f, 0.0f)},
        {Type::RELATIVE, true, Vec2(0.0f, 0.0f)},
        {Type::GROUPED, true, Vec2(0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << (c.moveParent ? " parent moved" : " moved"));
        engine::Node* parent = engine::Node::create();
        RecordingSystem* system = still(10.0f);
        system->setPositionType(c.type);
        system->setPosition(Vec2(100.0f, 100.0f));
        parent->addChild(system);
        system->addParticle();
        if (c.moveParent) {
            parent->setPosition(Vec2(30.0f, 0.0f));
        } else {
            system->setPosition(Vec2(150.0f, 100.0f));
        }
        system->update(0.01f);
        ASSERT_EQ(system->drawn.size(), 1u);
        EXPECT_NEAR(system->drawn[0].position.x, c.drawnAt.x, 1e-4f);
        EXPECT_NEAR(system->drawn[0].position.y, c.drawnAt.y, 1e-4f);
    }
}

TEST_F(ParticleEmissionTest, DeadParticlesLeaveTheLiveOnesPackedAtTheFront)
{
    RecordingSystem* system = still(1.0f);
    const float lives[] = {1.0f, 0.2f, 1.0f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        system->setLife(lives[i]);
        // The size serves as a name: the particles get sizes 1 to 4 and keep them for life, which
        // tells the survivors apart after slots have been reused.
        system->setStartSize(static_cast<float>(i + 1));
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        system->addParticle();
    }
    system->update(0.1f);
    ASSERT_EQ(system->drawn.size(), 4u);
    system->update(0.2f);
    // The second died and the last took its slot; the fourth died there too, and the
    // third took it: the survivors now draw first, third.
    ASSERT_EQ(system->getParticleCount(), 2);
    EXPECT_EQ(system->getParticles()[0].size, 1.0f);
    EXPECT_EQ(system->getParticles()[1].size, 3.0f);
    ASSERT_EQ(system->drawn.size(), 2u);
    EXPECT_EQ(system->drawn[1].size, 3.0f);
    EXPECT_EQ(system->getParticleIndex(), 2);
}

TEST_F(ParticleEmissionTest, FinishedSystemLeavesItsParentOnceAfterItsLastParticle)
{
    engine::Scene* scene = runScene();
    RecordingSystem* system = RecordingSystem::create(0);
    engine::VariantMap config = gravityConfig(50, 0.2f);
    config["duration"] = 0.1f;
    ASSERT_TRUE(system->initWithDictionary(config, ""));
    system->setAutoRemoveOnFinish(true);
    int exits = 0;
    float leftAt = -1.0f;
    float now = 0.0f;
    system->setOnExitCallback([&] {
        ++exits;
        leftAt = now;
    });
    scene->addChild(system);
    // The parent's reference is the only one: removal must not free it mid-update.
    drainPool();
    // One second in frames. The emitter may be freed during this loop, so the checks afterwards
    // read only the scene and the captured variables.
    for (int frame = 0; frame < 60; ++frame) {
        now += 1.0f / 60.0f;
        scheduler()->update(1.0f / 60.0f);
    }
    EXPECT_EQ(exits, 1);
    // Emission ends at 0.1 s and the last particle lives about 0.2 s more. The margin of 0.04 s
    // allows for a little over two frames of rounding.
    EXPECT_NEAR(leftAt, 0.3f, 0.04f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleEmissionTest, ActiveSystemStaysWhileItsPoolIsMomentarilyEmpty)
{
    engine::Scene* scene = runScene();
    RecordingSystem* system = still(0.05f);
    system->setEmissionRate(2.0f); // one every 0.5 s, living 0.05 s
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // Two seconds bring about four particles with long empty gaps between them. An empty pool
    // alone must not trigger removal; emission has to have ended too.
    for (int frame = 0; frame < 120; ++frame) {
        scheduler()->update(1.0f / 60.0f);
    }
    EXPECT_EQ(system->getParent(), scene);
}

TEST_F(ParticleEmissionTest, LifeOfZeroNeverYieldsNaN)
{
    RecordingSystem* fromList = RecordingSystem::create(0);
    ASSERT_TRUE(fromList->initWithDictionary(gravityConfig(20, 0.0f), ""));
    EXPECT_EQ(fromList->getEmissionRate(), 0.0f);
    EXPECT_TRUE(logged("lifespan of 0"));

    RecordingSystem* system = still(0.0f);
    // Green is 1 at both ends, so dividing its difference by a life of zero would be 0 / 0, which
    // is NaN. Red, alpha, size and spin do differ, and their plain quotients would be infinite.
    system->setEndColor(Color4F(0.0f, 1.0f, 0.0f, 0.0f));
    system->setEndSize(40.0f);
    system->setEndSpin(45.0f);
    system->setEmitterMode(ParticleSystem::Mode::RADIUS);
    system->setEndRadius(20.0f);
    system->addParticle();
    const ParticleSystem::Particle& p = first(system);
    for (const float value :
        {p.deltaColor.r, p.deltaColor.g, p.deltaColor.a, p.deltaSize, p.deltaRotation, p.modeB.deltaRadius}) {
        EXPECT_TRUE(std::isfinite(value));
    }
    system->update(1.0f / 60.0f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleEmissionTest, PoolSizesAreClampedOrRefused)
{
    RecordingSystem* system = RecordingSystem::create(0);
    EXPECT_TRUE(system->initWithTotalParticles(100000));
    EXPECT_EQ(system->getTotalParticles(), ParticleSystem::MAX_PARTICLES);
    EXPECT_TRUE(logged("100000"));
    EXPECT_FALSE(system->initWithTotalParticles(-1));

    // The bare emitter cannot grow its pool: it keeps to what it has.
    RecordingSystem* small = RecordingSystem::create(10);
    small->setTotalParticles(50);
    EXPECT_EQ(small->getTotalParticles(), 10);
    // Lowering the limit does work: 1000 per second for one second asks for 1000 particles, and 4
    // come out.
    small->setTotalParticles(4);
    small->setEmissionRate(1000.0f);
    small->setLife(10.0f);
    small->update(1.0f);
    EXPECT_EQ(small->getParticleCount(), 4);

    small->setEmissionRate(-5.0f);
    EXPECT_EQ(small->getEmissionRate(), 1000.0f);
    EXPECT_TRUE(logged("emission rate -5"));
}

TEST_F(ParticleEmissionTest, BlendWithoutTextureIsPremultipliedOrAdditive)
{
    RecordingSystem* system = RecordingSystem::create(10);
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_EQ(system->getBlendFunc(), engine::BlendFunc::ADDITIVE);
    system->setBlendAdditive(false);
    EXPECT_FALSE(system->isBlendAdditive());
    EXPECT_EQ(system->getBlendFunc(), engine::BlendFunc::PREMULTIPLIED_ALPHA);
    // Without a texture the factors stay as set.
    system->setBlendFunc(engine::BlendFunc::STRAIGHT_ALPHA);
    EXPECT_EQ(system->getBlendFunc(), engine::BlendFunc::STRAIGHT_ALPHA);
}

TEST_F(ParticleEmissionTest, ParticlesDrawFromTheirOwnRandomSequence)
{
    std::srand(42);
    // What rand yields right after this seed. The same seed is set again before the emitter runs,
    // so these three numbers come out afterwards only if the emitter took none from rand in
    // between.
    const int expected[3] = {std::rand(), std::rand(), std::rand()};

    const auto spread = [](uint32_t seed) {
        RecordingSystem* system = RecordingSystem::create(30);
        system->setRandomSeed(seed);
        system->setLife(5.0f);
        system->setLifeVar(2.0f);
        system->setSpeed(50.0f);
        system->setSpeedVar(40.0f);
        system->setAngleVar(180.0f);
        // 600 per second for 0.05 s gives 30 particles, exactly the pool, and two values for each
        // make the 60 expected below.
        system->setEmissionRate(600.0f);
        system->update(0.05f);
        std::vector<float> values;
        for (int i = 0; i < system->getParticleCount(); ++i) {
            values.push_back(system->getParticles()[i].timeToLive);
            values.push_back(system->getParticles()[i].modeA.dir.x);
        }
        return values;
    };

    std::srand(42);
    const std::vector<float> first = spread(7);
    EXPECT_EQ(std::rand(), expected[0]);
    EXPECT_EQ(std::rand(), expected[1]);
    EXPECT_EQ(std::rand(), expected[2]);

    EXPECT_EQ(first.size(), 60u);
    EXPECT_EQ(spread(7), first);
    EXPECT_NE(spread(8), first);
    // Even entries hold the remaining life, odd ones the horizontal speed, hence the step of two.
    for (size_t i = 0; i < first.size(); i += 2) {
        // Lives of 3 to 7 s, aged by the update that emitted them.
        EXPECT_GE(first[i], 2.95f - 1e-3f);
        EXPECT_LT(first[i], 6.95f + 1e-3f);
    }
}

TEST_F(ParticleEmissionTest, UpdatesRunOnlyWhileRunningAndStepOnlyWhileVisible)
{
    engine::Node* parent = engine::Node::create();
    RecordingSystem* system = still(10.0f);
    system->setEmissionRate(50.0f);
    parent->addChild(system);
    scheduler()->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 0);
    parent->onEnter();
    scheduler()->update(0.1f);
    EXPECT_GT(system->getParticleCount(), 0);
    EXPECT_EQ(system->postSteps, 1);
    // A hidden emitter goes on emitting; just the step counted by postSteps is left out, so that
    // count stays at 1.
    system->setVisible(false);
    const int before = system->getParticleCount();
    scheduler()->update(0.1f);
    EXPECT_GT(system->getParticleCount(), before);
    EXPECT_EQ(system->postSteps, 1);
    parent->onExit();
    const int stopped = system->getParticleCount();
    scheduler()->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), stopped);
}

} // namespace
