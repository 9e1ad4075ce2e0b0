/*
 * Drives the ActionManager one update at a time and checks when actions start, step, stop and let
 * go of their nodes. The manager keeps a record per node with actions, holding one reference to
 * the node, its paused state and its action list, and a pass walks these records in the order they
 * were added. An action's first tick counts as time 0 whatever the step, so many tests spend one
 * update before time moves. Several tests change the table from inside a callback, where record
 * order and reference counts decide the outcome.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "RecordingAction.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/Node.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/Sequence.h"

using namespace engine;
using testsupport::RecordingAction;
using Log = std::vector<std::string>;

namespace {

// A node that reports its destruction.
class WatchedNode : public Node {
public:
    static WatchedNode* create(bool* destroyed)
    {
        auto* node = new WatchedNode();
        node->_destroyed = destroyed;
        node->autorelease();
        return node;
    }
    ~WatchedNode() override { *_destroyed = true; }

private:
    bool* _destroyed = nullptr;
};

class ActionManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both singletons go after each test, so no action, pause or pooled node carries over into
        // the next one.
        Director::destroyInstance();
        ReleasePoolStack::destroyInstance();
    }

    static ActionManager* manager() { return Director::getInstance()->getActionManager(); }

    // Enters the stage by hand, without a scene; otherwise runAction() would add the node's
    // actions paused. The pool holds the node's reference, so a test that clears the pool must
    // retain the node first if it still needs it.
    static Node* runningNode()
    {
        Node* node = Node::create();
        node->onEnter();
        return node;
    }

    CallFunc* logCall(const std::string& text)
    {
        return CallFunc::create([this, text] { log.push_back(text); });
    }

    Log log;
};

TEST_F(ActionManagerTest, DirectorRunsActionsBeforeEveryOtherUpdate)
{
    Node* node = runningNode();
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    std::vector<float> seen;
    int owner = 0;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // INT_MIN + 1 is almost the earliest priority there is, yet the actions must already have run.
    // The first update is the move's tick at time 0, the second brings it to 0.5 * 100 = 50; a
    // callback running ahead of the actions would see 0 twice.
    scheduler->schedulePerFrame([&](float) { seen.push_back(node->getPositionX()); }, &owner, INT_MIN + 1, false);
    scheduler->update(0.5f);
    scheduler->update(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 50.0f}));
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    scheduler->unscheduleUpdate(&owner);
}

TEST_F(ActionManagerTest, NodeOffStageGetsPausedActionsThatStartWhenItEnters)
{
    Node* node = Node::create();
    auto* move = node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    EXPECT_TRUE(manager()->isTargetPaused(node));
    manager()->update(0.5f);
    manager()->update(0.5f);
    EXPECT_EQ(node->getPositionX(), 0.0f);

    node->onEnter();
    manager()->update(0.5f); // first tick: time 0
    EXPECT_EQ(node->getPositionX(), 0.0f);
    manager()->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);

    // Leaving the stage pauses again; the paused frames' time is dropped.
    node->onExit();
    // These 5 seconds would finish the move if they counted. After the node returns, 0.25 adds 25
    // to the 50 already reached, giving 75.
    manager()->update(5.0f);
    node->onEnter();
    manager()->update(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 75.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(static_cast<ActionInterval*>(move)->isDone());
}

TEST_F(ActionManagerTest, PausedStateBelongsToTheNodeRecord)
{
    Node* node = runningNode();
    node->runAction(DelayTime::create(10.0f));
    manager()->pauseTarget(node);
    // The node already has a paused record, and that state wins over the false passed here, so the
    // new move waits too.
    manager()->addAction(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), node, false);
    manager()->update(0.5f);
    manager()->update(0.5f);
    EXPECT_EQ(node->getPositionX(), 0.0f);

    // Pausing a node without actions leaves nothing behind to pause a later action.
    Node* other = runningNode();
    // With no actions the node has no record to pause, so this call has no effect and the move
    // reaches 10 * 0.5 = 5.
    manager()->pauseTarget(other);
    other->runAction(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)));
    manager()->update(0.5f);
    manager()->update(0.5f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 5.0f);
}

TEST_F(ActionManagerTest, FinishedActionsAreStoppedAndTheNodeIsLetGo)
{
    bool destroyed = false;
    WatchedNode* node = WatchedNode::create(&destroyed);
    node->retain();
    node->onEnter();
    auto* action = RecordingAction::create(0.5f, &log, "a");
    node->runAction(action);
    EXPECT_EQ(node->getReferenceCount(), 3u); // ours, the pool's, the manager's
    // First tick: start and progress 0. The next update covers the whole 0.5 duration, so it logs
    // progress 1 and stops the action.
    manager()->update(0.1f);
    manager()->update(0.5f);
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 1", "a stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    // Stopping clears the target but keeps the original target. The manager's reference to the
    // node went with its emptied record.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
    node->release();
    EXPECT_FALSE(destroyed);
}

TEST_F(ActionManagerTest, RemoveSelfDestroysTheNodeAfterTheStepNotDuringIt)
{
    bool destroyed = false;
    bool aliveInCallback = false;
    Node* parent = runningNode();
    WatchedNode* child = WatchedNode::create(&destroyed);
    parent->addChild(child);
    // Only the parent and the manager hold the child once the pool lets go.
    child->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(true),
        CallFuncN::create([&](Node* target) { aliveInCallback = target == child && !destroyed; }), nullptr));
    // The parent has no actions, so the pool holds its one reference; without this retain,
    // clearing the pool would destroy it and its hold on the child.
    parent->retain();
    ReleasePoolStack::getInstance()->getCurrentPool()->clear();

    manager()->update(0.0f);
    // The delay ends, and the removal and the callback run in this same step. The parent's
    // reference is gone by then, so the child must be kept alive until the step is over.
    manager()->update(0.1f);
    EXPECT_TRUE(aliveInCallback);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(parent->getChildren().empty());
    parent->release();
}

TEST_F(ActionManagerTest, ActionRemovedDuringItsOwnStepIsNotStoppedAndTheNextOneStillRuns)
{
    Node* node = runningNode();
    // Declared before it is assigned because the callback captures it by reference and reads it
    // when it runs.
    Action* sequence = nullptr;
    auto* recorder = RecordingAction::create(1.0f, &log, "inner");
    sequence = Sequence::create(recorder, CallFunc::create([&] { node->stopAction(sequence); }));
    node->runAction(sequence);
    node->runAction(RecordingAction::create(1.0f, &log, "next"));
    manager()->update(0.0f);
    // Drops the entries of the first tick, leaving just those of the finishing pass. There, "inner
    // stop" comes from the sequence moving on to its call, not from the manager.
    log.clear();
    manager()->update(1.0f);
    // The sequence finished its step but was never stopped; the action that moved into
    // its slot was stepped in the same pass.
    EXPECT_EQ(log, (Log{"inner 1", "inner stop", "next 1", "next stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ActionsAddedDuringThePassRunByTableOrder)
{
    Node* first = runningNode();
    Node* second = runningNode();
    Node* fresh = runningNode();
    // All three additions land at or after the point the pass has reached: behind the running
    // action in its own list, in a later record, and in a new record at the end of the table. So
    // all run in this update.
    first->runAction(CallFunc::create([&] {
        first->runAction(logCall("first again"));
        second->runAction(logCall("second later in the table"));
        fresh->runAction(logCall("fresh node"));
    }));
    second->runAction(DelayTime::create(10.0f));
    manager()->update(0.1f);
    EXPECT_EQ(log, (Log{"first again", "second later in the table", "fresh node"}));
}

TEST_F(ActionManagerTest, ActionAddedToAnAlreadyPassedNodeWaitsForTheNextFrame)
{
    Node* early = runningNode();
    Node* late = runningNode();
    early->runAction(DelayTime::create(10.0f));
    // By now the pass has gone by the record of early, so the added call has to wait for the next
    // update.
    late->runAction(CallFunc::create([&] { early->runAction(logCall("early")); }));
    manager()->update(0.1f);
    EXPECT_TRUE(log.empty());
    manager()->update(0.1f);
    EXPECT_EQ(log, (Log{"early"}));
}

TEST_F(ActionManagerTest, CallbackMayClearOtherNodesAndItsOwn)
{
    bool destroyedB = false;
    Node* a = runningNode();
    WatchedNode* b = WatchedNode::create(&destroyedB);
    b->onEnter();
    Node* c = runningNode();
    // Stopping b erases a record the pass has yet to reach, while stopping a empties the one being
    // walked. The pass must still go on to c, and "a second" must not run.
    a->runAction(CallFunc::create([&] {
        b->stopAllActions();
        a->stopAllActions();
    }));
    a->runAction(logCall("a second"));
    b->runAction(logCall("b"));
    c->runAction(logCall("c"));
    // Both the callback and the checks below use a, so it needs a reference of its own. b and c
    // are left to the manager alone, and c is not touched after the update.
    a->retain();
    ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    // b's record went at once (and b with it); a's own waited for the end of its pass.
    manager()->update(0.1f);
    EXPECT_TRUE(destroyedB);
    EXPECT_EQ(log, (Log{"c"}));
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    a->runAction(logCall("a again"));
    manager()->update(0.1f);
    EXPECT_EQ(log, (Log{"c", "a again"}));
    a->release();
}

TEST_F(ActionManagerTest, CleanupRemovesActionsAndUnknownRemovalsAreIgnored)
{
    Node* node = runningNode();
    auto* tagged = node->runAction(DelayTime::create(5.0f));
    tagged->setTag(7);
    node->runAction(DelayTime::create(5.0f));
    EXPECT_EQ(node->getActionByTag(7), tagged);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Null arguments, an action that was not added and a node without a record must leave the
    // table as it is, so the remaining delay still counts as 1.
    manager()->removeAction(nullptr);
    manager()->removeAction(DelayTime::create(1.0f));
    manager()->removeAllActionsFromTarget(nullptr);
    manager()->removeAllActionsFromTarget(Node::create());
    manager()->addAction(nullptr, node, false);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    node->cleanup();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, AStoppedActionCanRunAgain)
{
    Node* node = runningNode();
    auto* move = MoveBy::create(1.0f, Vec2(10.0f, 0.0f));
    node->runAction(move);
    manager()->update(0.0f);
    manager()->update(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    // The pool still holds the finished move, so it can be passed in again. It starts from the
    // node's current position, 10, and adds another 10.
    node->runAction(move);
    manager()->update(0.0f);
    manager()->update(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0f);
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesEveryNode)
{
    Node* node = Node::create();
    const unsigned int before = node->getReferenceCount();
    auto* own = new ActionManager();
    own->addAction(RepeatForever::create(DelayTime::create(1.0f)), node, false);
    own->addAction(DelayTime::create(1.0f), node, false);
    // Two actions on one node cost one reference, because the record holds the node, not each
    // action.
    EXPECT_EQ(node->getReferenceCount(), before + 1);
    own->update(0.1f);
    // Drops the manager's one reference while both actions are unfinished; its destructor has to
    // let go of the node.
    own->release();
    EXPECT_EQ(node->getReferenceCount(), before);
}

#ifndef NDEBUG
// Built in debug only, as the check is an assertion that NDEBUG removes. The threadsafe style runs
// the dying code in a freshly started copy of the test program.
TEST_F(ActionManagerTest, OneActionOnTwoNodesIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Node* a = runningNode();
            Node* b = runningNode();
            auto* move = MoveBy::create(1.0f, Vec2(1.0f, 0.0f));
            a->runAction(move);
            b->runAction(move);
        },
        "one node at a time");
}
#endif

} // namespace
