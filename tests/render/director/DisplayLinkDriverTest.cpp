#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/platform/ios/EngDirectorCaller.h"
#include "engine/platform/ios/EngHostClock.h"
#include "engine/scene/Scene.h"
#include "hostkit/RunLoop.h"
#include "hostkit/VirtualClock.h"
#include "tests/render/director/DirectorFixture.h"

namespace {

using directortest::DirectorTest;

// An application whose frames are driven by the shared director caller.
class DrivenApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The Director's frames driven by a display link on a run loop with a virtual clock,
// as a headless run does.
class DisplayLinkDriverTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        engine::EngDirectorCaller::setRunLoop(&loop);
        director()->setClock(&hostClock);
    }

    hostkit::VirtualClock virtualClock;
    hostkit::RunLoop loop{&virtualClock};
    engine::EngHostClock hostClock{&loop};
};

TEST_F(DisplayLinkDriverTest, HeadlessTicksDrawDeterministicFrames)
{
    engine::EngDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60.0);
    director()->runWithScene(engine::Scene::create());
    for (int tick = 0; tick < 121; ++tick) {
        ASSERT_TRUE(loop.runOnce());
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "tick " << tick;
    }
    EXPECT_EQ(director()->getTotalFrames(), 120u);
    EXPECT_EQ(director()->getMatrixStackDepth(engine::Director::MatrixStackType::MATRIX_STACK_MODELVIEW), 1u);
    // Exactly one virtual interval per frame: 121 ticks are 121/60 s.
    EXPECT_EQ(virtualClock.nowMicros(), 121 * 1000000LL / 60);
    const float dt = director()->getDeltaTime();
    EXPECT_NEAR(dt, 1.0f / 60.0f, 1e-6f); // 16666 or 16667 microseconds
}

TEST_F(DisplayLinkDriverTest, EndThenOneTickDeletesTheDirectorAndStopsTheLink)
{
    engine::EngDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60.0);
    director()->runWithScene(engine::Scene::create());
    loop.runOnce();
    loop.runOnce();
    director()->end();
    EXPECT_TRUE(loop.runOnce());
    EXPECT_FALSE(loop.hasDisplayLinks());
    EXPECT_FALSE(loop.runOnce());
    // A later Director is a fresh one, and a later caller starts at interval 0.
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 0u);
    EXPECT_EQ(engine::EngDirectorCaller::sharedDirectorCaller()->interval(), 0);
    EXPECT_FALSE(engine::EngDirectorCaller::sharedDirectorCaller()->isRunning());
}

TEST_F(DisplayLinkDriverTest, AnimationIntervalsBecomeRefreshCounts)
{
    engine::EngDirectorCaller* caller = engine::EngDirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(caller->interval(), 0);
    const struct {
        double seconds;
        int refreshes;
    } cases[] = {{1.0 / 60.0, 1}, {1.0 / 30.0, 2}, {0.25, 15}, {1.0 / 45.0, 1}};
    for (const auto& c : cases) {
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->interval(), c.refreshes) << c.seconds;
    }
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_TRUE(loop.hasDisplayLinks());
    caller->stopMainLoop();
    EXPECT_FALSE(loop.hasDisplayLinks()); // two starts left exactly one link
}

TEST_F(DisplayLinkDriverTest, TheDirectorRetimesTheLinkThroughTheApplication)
{
    DrivenApplication application;
    engine::EngDirectorCaller* caller = engine::EngDirectorCaller::sharedDirectorCaller();
    application.setFrameDriver(caller);
    director()->setAnimationInterval(1.0 / 30.0);
    EXPECT_EQ(caller->interval(), 2);
    director()->pause();
    EXPECT_EQ(caller->interval(), 15);
    director()->resume();
    EXPECT_EQ(caller->interval(), 2);

    director()->stopAnimation();
    director()->setAnimationInterval(1.0 / 20.0); // stored only
    EXPECT_EQ(caller->interval(), 2);
    director()->startAnimation();
    EXPECT_EQ(caller->interval(), 3);

    // Ending the view forgets the caller everywhere: no dangling frame driver.
    engine::EngDirectorCaller::destroy();
    EXPECT_EQ(application.getFrameDriver(), nullptr);
    director()->setAnimationInterval(1.0 / 60.0);
}

} // namespace
