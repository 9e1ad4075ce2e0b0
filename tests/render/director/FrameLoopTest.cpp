#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/director/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/render/director/DirectorFixture.h"

namespace {

using directortest::DirectorTest;

class FrameLoopTest : public DirectorTest {
protected:
    // Records the three per-frame events, checking that each carries the Director.
    void listenToFrameEvents()
    {
        engine::EventDispatcher* dispatcher = director()->getEventDispatcher();
        for (const char* name : {engine::Director::EVENT_AFTER_UPDATE, engine::Director::EVENT_AFTER_VISIT,
                 engine::Director::EVENT_AFTER_DRAW}) {
            dispatcher->addCustomEventListener(name, [this, name](engine::EventCustom* event) {
                EXPECT_EQ(event->getUserData(), director());
                events.push_back(name);
            });
        }
    }

    // A per-frame update that records its delta times.
    void recordSteps()
    {
        director()->getScheduler()->schedulePerFrame([this](float dt) { steps.push_back(dt); }, &steps, 0, false);
    }

    // An object with one reference of its own and one in the release pool.
    engine::Ref* pooledObject()
    {
        auto* object = new engine::Ref();
        object->retain();
        object->autorelease();
        pooled.push_back(object);
        return object;
    }

    void TearDown() override
    {
        for (engine::Ref* object : pooled) {
            object->release();
        }
        DirectorTest::TearDown();
    }

    std::vector<std::string> events;
    std::vector<float> steps;
    std::vector<engine::Ref*> pooled;
};

TEST_F(FrameLoopTest, FirstCallSkipsButDrainsAndTheSceneEntersAtTheSecond)
{
    engine::Scene* scene = engine::Scene::create();
    bool runningDuringStep = true;
    director()->getScheduler()->schedulePerFrame(
        [&](float dt) {
            steps.push_back(dt);
            runningDuringStep = scene->isRunning();
        },
        &steps, 0, false);
    director()->runWithScene(scene);
    engine::Ref* object = pooledObject();
    EXPECT_EQ(object->getReferenceCount(), 2u);

    tick();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_EQ(object->getReferenceCount(), 1u); // drained although skipped
    EXPECT_FALSE(scene->isRunning());

    tick();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0], 0.016667f, 1e-6);
    EXPECT_FALSE(runningDuringStep); // the Scheduler step comes before the switch
    EXPECT_TRUE(scene->isRunning());
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(director()->getTotalFrames(), 1u);
}

TEST_F(FrameLoopTest, FrameEventsComeInOrderAndPauseDropsTheUpdate)
{
    director()->runWithScene(engine::Scene::create());
    listenToFrameEvents();
    recordSteps();
    tick();
    tick();
    EXPECT_EQ(events,
        (std::vector<std::string>{"director_after_update", "director_after_visit", "director_after_draw"}));

    events.clear();
    director()->pause();
    tick(250000); // the first frame after the interval change is skipped
    tick(250000);
    EXPECT_EQ(events, (std::vector<std::string>{"director_after_visit", "director_after_draw"}));
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(director()->getTotalFrames(), 2u); // still drawn while paused

    director()->resume();
    steps.clear();
    tick();
    EXPECT_TRUE(steps.empty()); // resume skips its first frame
    tick();
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(FrameLoopTest, NoAfterVisitWithoutARunningScene)
{
    listenToFrameEvents();
    director()->startAnimation();
    tick();
    tick();
    EXPECT_EQ(events, (std::vector<std::string>{"director_after_update", "director_after_draw"}));
}

TEST_F(FrameLoopTest, StoppedAnimationNeitherDrawsNorDrains)
{
    director()->runWithScene(engine::Scene::create());
    tick();
    tick();
    const uint32_t frames = director()->getTotalFrames();
    director()->stopAnimation();
    engine::Ref* object = pooledObject();
    tick();
    tick();
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(object->getReferenceCount(), 2u); // kept until frames run again

    director()->startAnimation();
    tick();
    EXPECT_EQ(director()->getTotalFrames(), frames); // skipped
    EXPECT_EQ(object->getReferenceCount(), 1u);
    tick();
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
}

TEST_F(FrameLoopTest, ClockGoingBackOrUnreadableSkipsTheFrame)
{
    director()->runWithScene(engine::Scene::create());
    recordSteps();
    tick();
    tick();
    ASSERT_EQ(steps.size(), 1u);

    tick(-5000); // backwards
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(director()->getDeltaTime(), 0.0f);

    clock.broken = true;
    tick();
    EXPECT_EQ(steps.size(), 1u);
    clock.broken = false;
    tick(); // measured from the last reading that worked: two intervals
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[1], 0.033334f, 1e-6);

    tick(5000000); // a long stall is one long step, not clamped
    EXPECT_NEAR(steps.back(), 5.0f, 1e-5);
}

TEST_F(FrameLoopTest, EndFromInsideAFramePurgesAtTheNextCall)
{
    engine::Scene* scene = engine::Scene::create();
    bool exited = false;
    scene->setOnExitCallback([&] { exited = true; });
    director()->runWithScene(scene);
    director()->getScheduler()->schedulePerFrame([this](float) { director()->end(); }, &steps, 0, false);
    tick();
    tick(); // the update asks for the end inside this frame
    EXPECT_FALSE(exited);
    engine::Ref* object = pooledObject();
    tick(); // purges: the Director is gone, the pool is not drained
    EXPECT_TRUE(exited);
    EXPECT_EQ(object->getReferenceCount(), 2u);

    // A fresh Director on the next use.
    engine::Director* fresh = engine::Director::getInstance();
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getOpenGLView(), nullptr);
}

TEST_F(FrameLoopTest, PauseKeepsTheFirstIntervalAndResumeRestoresIt)
{
    director()->setAnimationInterval(1.0 / 30.0);
    director()->pause();
    director()->pause();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.25);
    EXPECT_TRUE(director()->isPaused());
    director()->resume();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_FALSE(director()->isPaused());
    director()->resume(); // not paused: nothing
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
}

TEST_F(FrameLoopTest, StatisticsCountFramesPerSecondAndSecondsPerFrame)
{
    director()->setDisplayStats(true);
    director()->runWithScene(engine::Scene::create());
    // Work inside each frame takes 4 ms of clock time.
    director()->getScheduler()->schedulePerFrame([this](float) { clock.advance(4000); }, &steps, 0, false);
    tick();
    tick(18000);
    for (int frame = 0; frame < 4; ++frame) {
        tick(14000); // 18 ms a frame with the work
    }
    EXPECT_EQ(director()->getFrameRate(), 0.0f); // 5 x 18 ms: not yet over 0.1 s
    tick(14000);
    EXPECT_NEAR(director()->getFrameRate(), 6.0f / 0.108f, 0.01f); // 6 frames in 0.108 s
    EXPECT_NEAR(director()->getSecondsPerFrame(), 0.004f, 1e-5);
    EXPECT_EQ(director()->getStatsDrawCalls(), director()->getRenderer()->getDrawnBatches());
}

// Game code that destroys the Director from inside a frame: the rest of the frame touches
// nothing of it, and it goes when the frame ends. A successor made in the same callback
// keeps the shared caches.
enum class DestroyFrom { Update, Timer, AfterVisit };

// A node that reports its end.
class WatchedNode : public engine::Node {
public:
    explicit WatchedNode(bool& gone)
        : _gone(gone)
    {
    }
    ~WatchedNode() override { _gone = true; }

private:
    bool& _gone;
};

TEST_F(FrameLoopTest, ADirectorsEndFreesWhatItsQueuedCallsStillHold)
{
    // The node holds the scheduler; the call queued on the scheduler holds the node.
    bool gone = false;
    std::shared_ptr<engine::Node> held(new WatchedNode(gone), [](engine::Node* node) { node->release(); });
    director()->getScheduler()->performFunctionInMainThread([held] { held->removeFromParent(); });
    held.reset();
    ASSERT_FALSE(gone);
    engine::Director::destroyInstance();
    EXPECT_TRUE(gone) << "the call never ran, and the node was never freed";
}

struct DestroyCase {
    DestroyFrom from;
    bool restart;
};

class DestroyInsideAFrameTest : public DirectorTest, public ::testing::WithParamInterface<DestroyCase> {};

class Quitter : public engine::Ref {
public:
    void quit(float /*dt*/) { onQuit(); }
    std::function<void()> onQuit;
};

TEST_P(DestroyInsideAFrameTest, TheFrameEndsSafelyAndTheDirectorGoesAfterIt)
{
    const DestroyCase& c = GetParam();
    engine::Director* dying = director();
    engine::Scene* scene = engine::Scene::create();
    bool exited = false;
    scene->setOnExitCallback([&] { exited = true; });
    dying->runWithScene(scene);
    tick();
    tick();
    ASSERT_TRUE(scene->isRunning());

    bool destroyed = false;
    engine::Director* successor = nullptr;
    Quitter quitter;
    quitter.onQuit = [&] {
        destroyed = true;
        engine::Director::destroyInstance();
        if (c.restart) {
            successor = engine::Director::getInstance();
        }
    };
    switch (c.from) {
    case DestroyFrom::Update:
        dying->getScheduler()->schedulePerFrame([&](float dt) { quitter.quit(dt); }, &quitter, 0, false);
        break;
    case DestroyFrom::Timer:
        dying->getScheduler()->schedule(engine::scheduleSelector(&Quitter::quit), &quitter, 0.0f, false);
        break;
    case DestroyFrom::AfterVisit:
        dying->getEventDispatcher()->addCustomEventListener(engine::Director::EVENT_AFTER_VISIT,
            [&](engine::EventCustom*) { quitter.quit(0.0f); });
        break;
    }
    for (int frame = 0; frame < 2 && !destroyed; ++frame) {
        clock.advance(16667);
        dying->mainLoop();
    }
    ASSERT_TRUE(destroyed);
    EXPECT_TRUE(exited);
    if (c.restart) {
        EXPECT_EQ(engine::Director::getInstance(), successor);
        EXPECT_EQ(successor->getTextureCache(), engine::TextureCache::getInstance());
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, DestroyInsideAFrameTest,
    ::testing::Values(DestroyCase{DestroyFrom::Update, false}, DestroyCase{DestroyFrom::Timer, false},
        DestroyCase{DestroyFrom::AfterVisit, false}, DestroyCase{DestroyFrom::Update, true}));

} // namespace
