/*
 * Checks that a clipping node carries its stencil through the scene life cycle although the
 * stencil is not one of its children. Recording nodes write enter, finish, exitStart and exit
 * entries into a log owned by the fixture, so the tests can compare the exact order in which
 * content and stencil hear of each stage. The tests cover reference counts, entering and leaving
 * together, per-frame updates, and swapping the stencil while the clipping node runs.
 */
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Node.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::ClippingNode;
using engine::Node;

// Each override logs first and then calls the Node version, which has to run for isRunning() to
// follow. The log is borrowed and must outlive the node.
class RecordingNode : public Node {
public:
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* node = engine::createAutoreleased<RecordingNode>();
        node->setName(name);
        node->_log = log;
        return node;
    }
    void onEnter() override
    {
        record("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("finish");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Node::onExit();
    }
    void update(float delta) override
    {
        ++updates;
        Node::update(delta);
    }
    int updates = 0;

private:
    void record(const char* what) { _log->push_back(getName() + "." + what); }
    std::vector<std::string>* _log = nullptr;
};

// The log outlives the scene, which leaves the running state in TearDown.
class ClippingNodeLifeCycleTest : public testsupport::SceneFixture {
protected:
    std::vector<std::string> log;
};

TEST_F(ClippingNodeLifeCycleTest, CreateSetsThresholdOneAndRetainsTheStencil)
{
    Node* stencil = Node::create();
    ClippingNode* clipper = ClippingNode::create(stencil);
    ASSERT_NE(clipper, nullptr);
    EXPECT_EQ(clipper->getStencil(), stencil);
    // One reference belongs to the autorelease pool and one to the clipping node.
    EXPECT_EQ(stencil->getReferenceCount(), 2u);
    EXPECT_EQ(stencil->getParent(), nullptr);
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(clipper->isInverted());

    Node* other = Node::create();
    clipper->setStencil(other);
    // Back to the pool's reference alone, which keeps the pointer valid for this check.
    EXPECT_EQ(stencil->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    clipper->setStencil(nullptr);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    EXPECT_EQ(ClippingNode::create()->getStencil(), nullptr);
}

TEST_F(ClippingNodeLifeCycleTest, StencilRunsWithTheClippingNode)
{
    engine::Scene* scene = runScene();
    RecordingNode* clipperProbe = RecordingNode::create("content", &log);
    RecordingNode* stencil = RecordingNode::create("stencil", &log);
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->addChild(clipperProbe);
    stencil->scheduleUpdate();

    scene->addChild(clipper);
    // The content enters before the stencil within each stage, and both have entered before either
    // gets its finish call.
    EXPECT_EQ(log, (std::vector<std::string>{"content.enter", "stencil.enter", "content.finish", "stencil.finish"}));
    EXPECT_TRUE(stencil->isRunning());

    director->getScheduler()->update(1.0f / 60.0f);
    EXPECT_EQ(stencil->updates, 1) << "the stencil's update runs although it is not a child";

    log.clear();
    // The two exit stages are called by hand, so the clipping node stays attached to the scene.
    // Leaving runs in the opposite order to entering: stencil first, then content.
    clipper->onExitTransitionDidStart();
    clipper->onExit();
    EXPECT_EQ(log,
        (std::vector<std::string>{"stencil.exitStart", "content.exitStart", "stencil.exit", "content.exit"}));
    director->getScheduler()->update(1.0f / 60.0f);
    // The count stays at 1 because a stencil that has left no longer receives scheduler updates.
    EXPECT_EQ(stencil->updates, 1);
    // The clipping node is still the scene's child, so entering again pairs with the exit that
    // comes when the scene stops running.
    clipper->onEnter();
}

TEST_F(ClippingNodeLifeCycleTest, StencilSwappedWhileRunningLeavesAndJoins)
{
    engine::Scene* scene = runScene();
    RecordingNode* first = RecordingNode::create("first", &log);
    RecordingNode* second = RecordingNode::create("second", &log);
    ClippingNode* clipper = ClippingNode::create(first);
    scene->addChild(clipper);
    log.clear();
    clipper->setStencil(second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    // The old stencil leaves completely before the new one joins, and the new one gets both enter
    // stages because the clipping node is already past its transition.
    EXPECT_EQ(log, (std::vector<std::string>{"first.exitStart", "first.exit", "second.enter", "second.finish"}));
}

} // namespace
