/*
 * Checks how scene graph nodes order and draw their children, accept or refuse additions, answer
 * lookups and pattern searches, and pass through enter, exit and cleanup. Recording nodes write
 * their draw and life cycle steps into a vector owned by the fixture, and the tests compare it
 * with the full expected sequence. Timers advance when a test calls the scheduler's update. New
 * nodes are held by the autorelease pool, so a test that calls drainPool needs another reference
 * to whatever it still uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Log.h"
#include "tests/support/SceneFixture.h"

using engine::Node;
using testsupport::RecordingNode;

namespace {

class NodeTreeTest : public testsupport::SceneFixture {
protected:
    // Draws the tree once and returns the names in drawing order.
    std::vector<std::string> drawOrder(Node* root)
    {
        drawn.clear();
        root->visit(nullptr, engine::Mat4::IDENTITY, 0);
        return drawn;
    }

    std::vector<std::string> drawn;
    std::vector<std::string> log;
};

std::vector<std::string> names(const Node* parent)
{
    std::vector<std::string> result;
    for (const Node* child : parent->getChildren()) {
        result.push_back(child->getName());
    }
    return result;
}

TEST_F(NodeTreeTest, ChildrenDrawByLocalZThenArrival)
{
    auto* root = RecordingNode::create("root", &drawn);
    auto* a = RecordingNode::create("a", &drawn);
    auto* b = RecordingNode::create("b", &drawn);
    auto* c = RecordingNode::create("c", &drawn);
    auto* under = RecordingNode::create("under", &drawn);
    root->addChild(a);
    root->addChild(b);
    root->addChild(c, 1);
    root->addChild(under, -1);
    // The list keeps insertion order until its order is needed.
    EXPECT_EQ(names(root), (std::vector<std::string>{"a", "b", "c", "under"}));
    // Children below zero draw before the parent itself, the others after it: under has z -1, then
    // comes root, then a and b with z 0 in arrival order, then c with z 1.
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"under", "root", "a", "b", "c"}));

    // A reordered child goes after every sibling of its z added or reordered before it.
    root->reorderChild(a, 0);
    // a keeps z 0 but gets a newer arrival number, which puts it behind b yet still ahead of c,
    // whose z of 1 counts first.
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"under", "root", "b", "a", "c"}));

    // Setting the current z changes nothing, not even the arrival number.
    const int arrival = b->getOrderOfArrival();
    b->setLocalZOrder(0);
    EXPECT_EQ(b->getOrderOfArrival(), arrival);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"under", "root", "b", "a", "c"}));

    c->setLocalZOrder(-2);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"c", "under", "root", "b", "a"}));
}

// Each addChild form overwrites only what it is given. The short form takes the z from the child,
// the tag form leaves the name alone, and the name form leaves the tag alone.
TEST_F(NodeTreeTest, AddChildFormsKeepOrSetTagAndName)
{
    Node* parent = Node::create();
    Node* plain = Node::create();
    plain->setTag(7);
    plain->setName("keep");
    plain->setLocalZOrder(3);
    parent->addChild(plain);
    EXPECT_EQ(plain->getTag(), 7);
    EXPECT_EQ(plain->getName(), "keep");
    EXPECT_EQ(plain->getLocalZOrder(), 3);

    Node* tagged = Node::create();
    tagged->setName("named");
    parent->addChild(tagged, 1, 42);
    EXPECT_EQ(tagged->getTag(), 42);
    EXPECT_EQ(tagged->getName(), "named");

    Node* named = Node::create();
    named->setTag(9);
    parent->addChild(named, 2, std::string("byName"));
    EXPECT_EQ(named->getTag(), 9);
    EXPECT_EQ(named->getName(), "byName");
    EXPECT_EQ(named->getParent(), parent);
}

TEST_F(NodeTreeTest, AddingANodeThatHasAParentIsRefused)
{
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    second->addChild(child);
    second->addChild(nullptr);
    // first has no parent, so a check for an existing parent alone would let this through and make
    // the node its own child. The count of 1 below shows that it is refused too.
    first->addChild(first);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(first->getChildrenCount(), 1u);
    EXPECT_EQ(second->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, LookupByTagAndName)
{
    Node* parent = Node::create();
    Node* untagged = Node::create();
    Node* tagged = Node::create();
    tagged->setTag(5);
    tagged->setName("Button_guanbi");
    parent->addChild(tagged);
    parent->addChild(untagged);
    // INVALID_TAG is what an unset tag holds, so searching for it finds a child that was given no
    // tag; tagged comes first in the list and has to be passed over.
    EXPECT_EQ(parent->getChildByTag(Node::INVALID_TAG), untagged);
    EXPECT_EQ(parent->getChildByTag(5), tagged);
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    EXPECT_EQ(parent->getChildByName("Button_guanbi"), tagged);
    EXPECT_EQ(parent->getChildByName("Button_guanb"), nullptr);

    // Renaming an attached child must reach the lookup as well; anything the node remembers about
    // its old name, such as a hash, has to be renewed.
    tagged->setName("renamed");
    EXPECT_EQ(parent->getChildByName("Button_guanbi"), nullptr);
    EXPECT_EQ(parent->getChildByName("renamed"), tagged);

    parent->removeChildByName("renamed");
    parent->removeChildByTag(Node::INVALID_TAG);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// Several nodes, the root among them, share the name item, so a result is given as parent>node.
// Even so, item>item can mean either the root's child or the one nested below panel2.
class EnumerateChildrenTest : public NodeTreeTest {
protected:
    void SetUp() override
    {
        NodeTreeTest::SetUp();
        root = buildTree();
    }

    // root
    //   panel1 -> item, label
    //   panel2 -> item -> item
    //   item
    //   p1
    Node* buildTree()
    {
        Node* top = Node::create();
        // The root bears a name the patterns look for, so a search that tested its starting node
        // would show one match too many.
        top->setName("item");
        Node* panel1 = add(top, "panel1");
        add(panel1, "item");
        add(panel1, "label");
        Node* panel2 = add(top, "panel2");
        add(add(panel2, "item"), "item");
        add(top, "item");
        add(top, "p1");
        return top;
    }

    Node* add(Node* parent, const std::string& name)
    {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child);
        return child;
    }

    // The parent's name and the found node's name, for each match.
    std::vector<std::string> find(const std::string& pattern, size_t stopAfter = 0)
    {
        std::vector<std::string> found;
        root->enumerateChildren(pattern, [&](Node* node) {
            found.push_back(node->getParent()->getName() + ">" + node->getName());
            // True ends the search. With stopAfter at 0 it is never returned; with 2 it is
            // returned on the second match, which is still recorded because the push comes first.
            return stopAfter != 0 && found.size() >= stopAfter;
        });
        return found;
    }

    // Held by the pool alone, so it is gone once a test drains the pool; the removal test
    // therefore builds and retains a tree of its own.
    Node* root = nullptr;
};

TEST_F(EnumerateChildrenTest, PatternsSelectTheDocumentedNodes)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    // A plain name looks at direct children only, and a pattern has to match the whole name: p.
    // finds p1 but not panel1, and i finds nothing. A slash steps down one level. For //item the
    // root's own child comes first, then the matches directly under the panels, then the item
    // nested below panel2's item, so the last entry is not the first one repeated.
    const std::vector<Case> cases = {
        {"item", {"item>item"}},
        {"p.", {"item>p1"}},
        {"panel.*", {"item>panel1", "item>panel2"}},
        {"panel1/.*", {"panel1>item", "panel1>label"}},
        {"panel\\d/item", {"panel1>item", "panel2>item"}},
        // A descendant search never tests the starting node's own name.
        {"//item", {"item>item", "panel1>item", "panel2>item", "item>item"}},
        // "item" below any child whose name is letters and digits only.
        {"item/..", {"panel1>item", "panel2>item"}},
        // Short patterns are taken whole and never rewritten.
        {"..", {"item>p1"}},
        {"//", {}},
        {"i", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
    }
}

TEST_F(EnumerateChildrenTest, TrueFromTheCallbackStopsAtOnce)
{
    EXPECT_EQ(find("//item", 2), (std::vector<std::string>{"item>item", "panel1>item"}));
    // One node is named label, so both searches reach the callback once. The return value reports
    // whether it asked to stop, not whether anything matched.
    EXPECT_TRUE(root->enumerateChildren("//label", [](Node*) { return true; }));
    EXPECT_FALSE(root->enumerateChildren("//label", [](Node*) { return false; }));
}

TEST_F(EnumerateChildrenTest, BadPatternOrNoCallbackMatchesNothing)
{
    // The parenthesis is never closed, so this is no valid regular expression; the search has to
    // end without matches instead of letting an error escape.
    EXPECT_EQ(find("panel(1"), std::vector<std::string>{});
    EXPECT_FALSE(root->enumerateChildren("item", nullptr));
}

// The tree holds the only references, so a node freed while the search still walks it is
// reported by AddressSanitizer.
TEST_F(EnumerateChildrenTest, CallbackMayRemoveTheMatchItsSiblingsOrItsParent)
{
    enum class Removes { Match, Siblings, Parent };
    struct Case {
        const char* pattern;
        Removes removes;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // A removed match is not searched below; the matches after it are still found.
        {"//item", Removes::Match, {"item>item", "panel1>item", "panel2>item"}},
        // Siblings removed before their turn are not reported.
        {"item", Removes::Siblings, {"item>item"}},
        {"panel1/.*", Removes::Siblings, {"panel1>item"}},
        {"//label", Removes::Parent, {"panel1>label"}},
    };
    for (const Case& c : cases) {
        Node* tree = buildTree();
        // Retaining the root before the drain leaves it with the test's reference and each
        // descendant with its parent's. A child detached by the callback can then really be
        // destroyed during the search.
        tree->retain();
        drainPool();
        std::vector<std::string> found;
        tree->enumerateChildren(c.pattern, [&](Node* node) {
            // Parent and names are read before the switch, since the removal there may drop the
            // last reference to either node.
            Node* parent = node->getParent();
            found.push_back(parent->getName() + ">" + node->getName());
            switch (c.removes) {
            case Removes::Match:
                node->removeFromParent();
                break;
            case Removes::Siblings:
                parent->removeAllChildren();
                break;
            case Removes::Parent:
                parent->removeFromParent();
                break;
            }
            // Carrying on is what puts the walk to the test, as it must return to child lists the
            // callback has just changed.
            return false;
        });
        EXPECT_EQ(found, c.expected) << c.pattern;
        tree->release();
    }
}

TEST_F(NodeTreeTest, AddingToARunningNodeEntersTheChildAtOnce)
{
    engine::Scene* scene = runScene();
    auto* child = RecordingNode::create("child", &log);
    scene->addChild(child);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"child.enter", "child.finish"}));

    log.clear();
    auto* offStage = RecordingNode::create("off", &log);
    auto* grandChild = RecordingNode::create("grand", &log);
    offStage->addChild(grandChild);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(grandChild->isRunning());
}

TEST_F(NodeTreeTest, RemovingARunningChildExitsItBeforeCleanup)
{
    engine::Scene* scene = runScene();
    auto* child = RecordingNode::create("child", &log);
    auto* grandChild = RecordingNode::create("grand", &log);
    child->addChild(grandChild);
    scene->addChild(child);
    log.clear();

    scene->removeChild(child, true);
    // Each step goes through the whole subtree, parent before child, before the next one begins.
    // Cleanup comes last, so neither node is running any more when it starts.
    EXPECT_EQ(log,
        (std::vector<std::string>{"child.exitStart", "grand.exitStart", "child.exit", "grand.exit", "child.cleanup",
            "grand.cleanup"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, EnterPausesAndResumesTheNodesTimers)
{
    engine::Scene* scene = runScene();
    auto* child = RecordingNode::create("child", nullptr);
    // Scheduled before it runs: paused until it enters.
    child->scheduleUpdate();
    child->schedule(engine::scheduleSelector(&RecordingNode::tick));
    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    EXPECT_EQ(child->updates, 0);
    EXPECT_EQ(child->ticks, 0);

    scene->addChild(child);
    scheduler()->update(0.1f);
    EXPECT_EQ(child->updates, 1);

    // Removed without cleanup: the entries survive, paused.
    child->retain();
    // The extra reference keeps the child alive while it is out of the scene. The false argument
    // takes it off stage but leaves its schedule in place.
    scene->removeChild(child, false);
    scheduler()->update(0.1f);
    EXPECT_EQ(child->updates, 1);
    EXPECT_TRUE(child->isScheduled(engine::scheduleSelector(&RecordingNode::tick)));
    scene->addChild(child);
    scheduler()->update(0.1f);
    EXPECT_EQ(child->updates, 2);

    // With cleanup nothing is left behind.
    scene->removeChild(child, true);
    EXPECT_FALSE(child->isScheduled(engine::scheduleSelector(&RecordingNode::tick)));
    scene->addChild(child);
    const int ticks = child->ticks;
    scheduler()->update(0.1f);
    EXPECT_EQ(child->updates, 2);
    // Guards the comparison below: had tick never run at all, equal counts would prove nothing.
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(child->ticks, ticks);
    child->release();
}

TEST_F(NodeTreeTest, RemoveWithCleanupLeavesNoSchedulerEntryAndNoListener)
{
    engine::Scene* scene = runScene();
    auto* child = RecordingNode::create("child", nullptr);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
    child->scheduleUpdate();
    scene->addChild(child);
    scheduler()->update(0.1f);
    EXPECT_EQ(child->updates, 1);

    scene->removeChild(child, true);
    drainPool(); // the child goes
    EXPECT_FALSE(dispatcher()->hasEventListener(engine::EventListenerTouchOneByOne::LISTENER_ID));
    // The scheduler would call into freed memory here if an entry were left.
    scheduler()->update(0.1f);
}

TEST_F(NodeTreeTest, NodeReleasedWithoutCleanupLeavesNoSchedulerEntry)
{
    auto* witness = RecordingNode::create("witness", nullptr);
    witness->retain();
    auto* node = RecordingNode::create("never added", nullptr);
    node->scheduleUpdate();
    node->schedule(engine::scheduleSelector(&RecordingNode::tick), 0.0f);
    witness->scheduleUpdate();
    // Neither node enters a scene, so resume has to wake their timers. A leftover entry that was
    // still paused would be skipped by the update and go unnoticed.
    node->resume();
    witness->resume();
    drainPool();
    // A left entry would call the freed node here (AddressSanitizer reports it).
    scheduler()->update(0.1f);
    EXPECT_EQ(witness->updates, 1);
    witness->release();
}

// A node whose enter callback reshapes its parent's child list.
class MeddlingNode : public Node {
public:
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;
    void onEnter() override
    {
        // The base goes first, so the hook finds this node entered while the parent is still
        // working through its children.
        Node::onEnter();
        if (onEnterHook) {
            onEnterHook();
        }
    }
    void onExit() override
    {
        Node::onExit();
        if (onExitHook) {
            onExitHook();
        }
    }
};

TEST_F(NodeTreeTest, LifeCycleCallbacksMayAddAndRemoveSiblings)
{
    Node* parent = Node::create();
    auto* meddler = new MeddlingNode();
    meddler->autorelease();
    Node* victim = Node::create();
    Node* newcomer = Node::create();
    parent->addChild(meddler);
    parent->addChild(victim);
    // Runs while parent is entering its children: victim, next in line, is gone before its turn,
    // and newcomer joins behind the node being entered.
    meddler->onEnterHook = [&] {
        parent->removeChild(victim, true);
        parent->addChild(newcomer);
    };
    // Removes the meddler itself along with newcomer, from inside the meddler's own exit.
    meddler->onExitHook = [&] { parent->removeAllChildren(); };

    engine::Scene* scene = runScene();
    scene->addChild(parent);
    EXPECT_TRUE(newcomer->isRunning());
    EXPECT_FALSE(victim->isRunning());
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    scene->removeChild(parent, true);
    EXPECT_FALSE(newcomer->isRunning());
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// A recording node notes each step before the node's own work, which starts with the callback.
TEST_F(NodeTreeTest, EachLifeCycleCallbackRunsFirstInItsStep)
{
    engine::Scene* scene = runScene();
    auto* parent = RecordingNode::create("parent", &log);
    auto* child = RecordingNode::create("child", &log);
    parent->addChild(child);
    parent->setOnEnterCallback([this] { log.push_back("callback.enter"); });
    parent->setOnEnterTransitionDidFinishCallback([this] { log.push_back("callback.finish"); });
    parent->setOnExitTransitionDidStartCallback([this] { log.push_back("callback.exitStart"); });
    parent->setOnExitCallback([this] { log.push_back("callback.exit"); });
    // A callback set again replaces the one before.
    parent->setOnExitCallback([this] { log.push_back("callback.exit2"); });

    scene->addChild(parent);
    scene->removeChild(parent, true);
    // In the enter, finish and exit steps the parent's callback stands between the parent's own
    // note and the child's, so it runs before the step reaches the children. callback.exit is
    // absent because the later setter call replaced it.
    EXPECT_EQ(log,
        (std::vector<std::string>{"parent.enter", "callback.enter", "child.enter", "parent.finish", "callback.finish",
            "child.finish", "parent.exitStart", "callback.exitStart", "child.exitStart", "parent.exit",
            "callback.exit2", "child.exit", "parent.cleanup", "child.cleanup"}));
}

TEST_F(NodeTreeTest, UserObjectIsRetained)
{
    Node* node = Node::create();
    Node* object = Node::create();
    const unsigned int count = object->getReferenceCount();
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), count + 1);
    // Setting the same object again must not stack up a second reference, or the single release at
    // the nullptr call would leave one behind.
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), count + 1);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), count);
}

TEST_F(NodeTreeTest, GetSceneFindsTheRootScene)
{
    engine::Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_EQ(child->getScene(), nullptr);
    scene->addChild(parent);
    EXPECT_EQ(child->getScene(), scene);
    EXPECT_EQ(scene->getScene(), scene);
}

TEST_F(NodeTreeTest, SceneCoversTheWindow)
{
    engine::Scene* scene = engine::Scene::create();
    EXPECT_EQ(scene->getContentSize().width, 850.0f);
    EXPECT_EQ(scene->getContentSize().height, 510.0f);
    EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    // The anchor is the centre, (425, 255) in this window, but it is ignored for position. If it
    // counted, the local origin would land at (-425, -255) instead of the world origin.
    EXPECT_EQ(scene->convertToWorldSpace(engine::Vec2::ZERO), engine::Vec2::ZERO);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    EXPECT_EQ(Node::create()->getDescription(), "<Node | Tag = -1");
}

} // namespace
