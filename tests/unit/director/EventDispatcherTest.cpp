/*
 * Checks which listeners the EventDispatcher calls, in what order, and how claiming, swallowing,
 * priorities and changes during a dispatch affect that. The fixture runs one scene and owns one
 * Touch, which sendTouch() wraps in an event for the wanted phase. Listeners made by listen()
 * append "name:phase" to the log, so comparing the log compares the order of dispatch. Dispatching
 * is synchronous: once sendTouch() returns, the log is complete and can be cleared for the next
 * step. No frame is drawn between steps, so changes of order or membership have to take effect
 * without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"
#include "tests/support/SceneFixture.h"

using engine::Event;
using engine::EventListenerCustom;
using engine::EventListenerTouchAllAtOnce;
using engine::EventListenerTouchOneByOne;
using engine::EventTouch;
using engine::Node;
using engine::Touch;

namespace {

using Phase = EventTouch::Phase;

class EventDispatcherTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since runScene() needs what it sets up.
        SceneFixture::SetUp();
        scene = runScene();
        touch = new Touch();
        // The position plays no part in the results: these callbacks do not look at it and simply
        // answer with a fixed value.
        touch->setTouchPoint(0, 10.0f, 10.0f);
    }

    void TearDown() override
    {
        // The fixture made the touch with new and gives up that reference here.
        touch->release();
        SceneFixture::TearDown();
    }

    Node* addNode(Node* parent, const std::string& name, int z = 0)
    {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // A one-by-one listener on the node that logs "name:phase" and claims when asked.
    EventListenerTouchOneByOne* listen(Node* node, bool claim = false, bool swallow = false)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        // The name is copied into the callbacks, so they do not depend on the node still existing.
        // A node therefore has to be named before it is passed in.
        const std::string name = node->getName();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            // True claims the touch, and with it the later phases. False declines them.
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        // No reference is taken for the caller: the returned pointer is good while the dispatcher
        // still holds the listener.
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    void sendTouch(Phase phase)
    {
        EventTouch event;
        event.setPhase(phase);
        event.setTouches({touch});
        dispatcher()->dispatchEvent(&event);
    }

    void tap()
    {
        sendTouch(Phase::BEGAN);
        sendTouch(Phase::MOVED);
        sendTouch(Phase::ENDED);
    }

    engine::Scene* scene = nullptr;
    Touch* touch = nullptr;
    std::vector<std::string> log;
};

TEST_F(EventDispatcherTest, FrontMostNodeIsAskedFirst)
{
    Node* a = addNode(scene, "A");
    Node* b = addNode(scene, "B");
    listen(a);
    listen(b);
    sendTouch(Phase::BEGAN);
    // With equal z the node added later is in front, and touches are offered from front to back.
    EXPECT_EQ(log, (std::vector<std::string>{"B:began", "A:began"}));

    // Swapped z, no frame in between: the order follows at once.
    log.clear();
    a->setLocalZOrder(2);
    b->setLocalZOrder(1);
    sendTouch(Phase::BEGAN);
    EXPECT_EQ(log, (std::vector<std::string>{"A:began", "B:began"}));

    // A higher global z is in front of any local z.
    log.clear();
    // B now has local z 1 against A's 2, yet its global z of 1 beats A's global z of 0.
    b->setGlobalZOrder(1.0f);
    sendTouch(Phase::BEGAN);
    EXPECT_EQ(log, (std::vector<std::string>{"B:began", "A:began"}));
}

TEST_F(EventDispatcherTest, ChildrenBelowZeroAreBehindTheirParent)
{
    Node* parent = addNode(scene, "parent");
    listen(parent);
    listen(addNode(parent, "under", -1));
    listen(addNode(parent, "over", 0));
    sendTouch(Phase::BEGAN);
    // Touches go in the reverse of drawing order: "under" is drawn before its parent and "over"
    // after it, so "over" is asked first.
    EXPECT_EQ(log, (std::vector<std::string>{"over:began", "parent:began", "under:began"}));
}

TEST_F(EventDispatcherTest, SwallowingClaimerTakesTheWholeTouch)
{
    Node* back = addNode(scene, "back");
    Node* front = addNode(scene, "front");
    // The one behind would claim as well, so its silence comes from the swallowing in front and
    // not from declining.
    listen(back, true);
    listen(front, true, true);
    std::vector<std::string> allAtOnce;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        allAtOnce.push_back("began:" + std::to_string(touches.size()));
    };
    // All-at-once listeners get the touches that one-by-one listeners have not swallowed. Here
    // none remain, so the callback is not run even with an empty list.
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:moved", "front:ended"}));
    EXPECT_TRUE(allAtOnce.empty());
}

TEST_F(EventDispatcherTest, ClaimWithoutSwallowLetsTheTouchPass)
{
    Node* back = addNode(scene, "back");
    Node* front = addNode(scene, "front");
    listen(back, true);
    listen(front, true, false);
    std::vector<size_t> allAtOnce;
    auto* all = EventListenerTouchAllAtOnce::create();
    // Just the ended callback is set. The began and moved phases of the tap find no callback here
    // and must pass without harm.
    all->onTouchesEnded = [&](const std::vector<Touch*>& touches, Event*) { allAtOnce.push_back(touches.size()); };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    tap();
    EXPECT_EQ(log,
        (std::vector<std::string>{"front:began", "back:began", "front:moved", "back:moved", "front:ended",
            "back:ended"}));
    // The touch arrives although two listeners claimed it, because claiming alone does not take it
    // away.
    EXPECT_EQ(allAtOnce, std::vector<size_t>{1});
}

TEST_F(EventDispatcherTest, ListenerThatDeclinesTheBeganSeesNoMore)
{
    listen(addNode(scene, "decliner"), false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"decliner:began"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesSurroundTheSceneGraph)
{
    listen(addNode(scene, "node"));
    // Negative priorities run before the scene graph and positive ones after it, in ascending
    // order on both sides. The listeners are added out of order so that order of registration
    // cannot explain the result, and they decline so that the next one is asked.
    auto fixed = [this](const std::string& name, int priority) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(listener, priority);
    };
    fixed("plus2", 2);
    fixed("minus1", -1);
    fixed("plus1", 1);
    fixed("minus5", -5);
    fixed("zero", 0); // refused: 0 is the scene graph's
    sendTouch(Phase::BEGAN);
    EXPECT_EQ(log, (std::vector<std::string>{"minus5", "minus1", "node:began", "plus1", "plus2"}));
}

TEST_F(EventDispatcherTest, CustomEventsReachListenersOfTheirName)
{
    std::vector<std::string> received;
    dispatcher()->addCustomEventListener("game_saved", [&](engine::EventCustom* event) {
        // The user data is an untyped pointer, so sender and listener must agree on its type. The
        // payload is a local array of the test, which works because the dispatch finishes before
        // it goes.
        received.push_back("first:" + std::string(static_cast<const char*>(event->getUserData())));
        // Listeners of one name run in the order they were added, so stopping here keeps "second"
        // from being called.
        event->stopPropagation();
    });
    dispatcher()->addCustomEventListener("game_saved", [&](engine::EventCustom*) { received.push_back("second"); });
    dispatcher()->addCustomEventListener("other", [&](engine::EventCustom*) { received.push_back("other"); });

    char payload[] = "slot1";
    dispatcher()->dispatchCustomEvent("game_saved", payload);
    EXPECT_EQ(received, (std::vector<std::string>{"first:slot1"}));

    dispatcher()->removeCustomEventListeners("game_saved");
    // A custom listener is looked up by its event name, the same key under which it was added.
    EXPECT_FALSE(dispatcher()->hasEventListener("game_saved"));
    dispatcher()->dispatchCustomEvent("game_saved", payload);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(EventDispatcherTest, DisabledDispatcherAndEmptyGroupsCallNobody)
{
    listen(addNode(scene, "node"), true);
    dispatcher()->setEnabled(false);
    tap();
    EXPECT_TRUE(log.empty());

    dispatcher()->setEnabled(true);
    // The dispatcher is enabled again, so this time the silence comes from having no listeners.
    dispatcher()->removeAllEventListeners();
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, ListenersFollowTheirNodeIntoAndOutOfTheScene)
{
    Node* offStage = Node::create();
    offStage->setName("node");
    // Outside the scene no parent holds the node. This reference keeps it alive through adding and
    // removing, until the release() below.
    offStage->retain();
    listen(offStage, true);
    // The listener is registered, but its node is not running, so it is not called.
    sendTouch(Phase::BEGAN);
    EXPECT_TRUE(log.empty());

    scene->addChild(offStage);
    sendTouch(Phase::BEGAN);
    EXPECT_EQ(log, (std::vector<std::string>{"node:began"}));

    log.clear();
    // Passing false skips the cleanup, so the node leaves the scene but stays usable. Its listener
    // goes silent with it.
    scene->removeChild(offStage, false);
    sendTouch(Phase::BEGAN);
    EXPECT_TRUE(log.empty());

    // Destroying the node takes its listener with it.
    offStage->release();
    drainPool();
    // This listener was the last one of its type, so the whole group is gone from the dispatcher.
    EXPECT_FALSE(dispatcher()->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
}

TEST_F(EventDispatcherTest, ChangesDuringADispatchTakeEffectAfterIt)
{
    Node* a = addNode(scene, "A");
    Node* b = addNode(scene, "B");
    Node* c = addNode(scene, "C");
    listen(a);
    EventListenerTouchOneByOne* bListener = listen(b);
    auto* cListener = EventListenerTouchOneByOne::create();
    bool changed = false;
    cListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("C:began");
        // The flag limits the changes to the first dispatch; otherwise the second would remove B
        // again and add another D.
        if (!changed) {
            // Removed B is not called in this dispatch; added D is not called until the next.
            changed = true;
            dispatcher()->removeEventListener(bListener);
            listen(addNode(scene, "D"));
        }
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(cListener, c);

    sendTouch(Phase::BEGAN);
    // C is asked first, as the node added last. B would come next but is skipped, and the walk
    // still reaches A.
    EXPECT_EQ(log, (std::vector<std::string>{"C:began", "A:began"}));
    log.clear();
    sendTouch(Phase::BEGAN);
    // D was added last and so stands in front of C.
    EXPECT_EQ(log, (std::vector<std::string>{"D:began", "C:began", "A:began"}));
}

TEST_F(EventDispatcherTest, ANodeGoneWithinADispatchTakesItsWaitingListenerWithIt)
{
    Node* a = addNode(scene, "A");
    auto* aListener = EventListenerTouchOneByOne::create();
    bool added = false;
    aListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("A:began");
        if (!added) {
            added = true;
            // Its listener waits for the dispatch to end; the node goes before that.
            Node* brief = new Node();
            brief->setName("brief");
            scene->addChild(brief);
            listen(brief, true);
            scene->removeChild(brief, false);
            // The node came from new and not from create(), so the release pool has no hold on it.
            // This drops the last reference and destroys it while the dispatch is still running.
            brief->release();
        }
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(aListener, a);

    sendTouch(Phase::BEGAN);
    // If the waiting listener were still taken in after the first dispatch, this one could log
    // "brief:began" or reach the destroyed node.
    sendTouch(Phase::BEGAN);
    EXPECT_EQ(log, (std::vector<std::string>{"A:began", "A:began"}));
}

} // namespace
