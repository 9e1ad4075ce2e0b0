/*
 * Exercises how a node owns components: adding and removing by name, reference counts, enter and
 * exit callbacks, per-frame updates, and release when the owner dies. Probe components report
 * callbacks to the fixture's log and their destruction to its counter. Since created objects also
 * hold a pool reference, tests that check destruction drain the pool first, so that the remaining
 * references decide when an object dies. The last test covers removal that re-enters the node from
 * within a component's own onExit.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/Node.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Component;
using engine::Node;

// Records its callbacks into a shared log; counts its own destruction.
class ProbeComponent : public Component {
public:
    static ProbeComponent* create(const std::string& name, std::vector<std::string>* log, int* destroyed)
    {
        // A new object starts with one reference, which autorelease() hands to the current pool.
        // The caller must retain the component or add it to a node to keep it beyond the next
        // drain.
        auto* component = new ProbeComponent();
        component->setName(name);
        component->_log = log;
        component->_destroyed = destroyed;
        component->autorelease();
        return component;
    }

    ~ProbeComponent() override
    {
        if (_destroyed != nullptr) {
            ++*_destroyed;
        }
    }

    void onEnter() override { record("enter"); }
    void onExit() override { record("exit"); }
    void update(float /*delta*/) override { record("update"); }

private:
    void record(const char* what) { _log->push_back(getName() + "." + what); }

    // Both pointers are borrowed from the fixture. The counter is written from the destructor, so
    // it has to live at least as long as the last probe.
    std::vector<std::string>* _log = nullptr;
    int* _destroyed = nullptr;
};

// A node that counts its scheduled updates.
class CountingNode : public Node {
public:
    static CountingNode* create() { return engine::createAutoreleased<CountingNode>(); }
    void update(float delta) override
    {
        ++updates;
        // The base call passes the frame on to the node's components. Without it the counter would
        // still rise, but no "update" entry would appear in the log.
        Node::update(delta);
    }
    int updates = 0;
};

class ComponentContainerTest : public testsupport::SceneFixture {
protected:
    std::vector<std::string> log;
    int destroyed = 0;
};

TEST_F(ComponentContainerTest, AddRefusesANameTakenAndKeepsTheFirst)
{
    Node* node = Node::create();
    ProbeComponent* first = ProbeComponent::create("c", &log, &destroyed);
    ProbeComponent* second = ProbeComponent::create("c", &log, &destroyed);
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(node->getComponent("c"), first);
    EXPECT_EQ(first->getOwner(), node);
    // A refused component must not be left pointing at a node that does not hold it.
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_FALSE(node->addComponent(nullptr));
    // The node was never put in a scene, so the enter callback comes from adding the component.
    // The refused one gets no callback.
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter"}));
}

TEST_F(ComponentContainerTest, RemoveReleasesTheComponentOnce)
{
    Node* node = Node::create();
    ProbeComponent* component = ProbeComponent::create("c", &log, &destroyed);
    component->retain(); // the test's own reference
    node->addComponent(component);
    EXPECT_EQ(component->getReferenceCount(), 3u); // test, pool, container
    EXPECT_TRUE(node->removeComponent("c"));
    // The container gave up its reference; the pool and the test still hold theirs.
    EXPECT_EQ(component->getReferenceCount(), 2u);
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("c"), nullptr);
    EXPECT_FALSE(node->removeComponent("c"));
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter", "c.exit"}));
    drainPool();
    // Draining removes the pool's reference, so the test's own is the last one, and the release
    // below destroys the probe.
    EXPECT_EQ(destroyed, 0);
    component->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ComponentContainerTest, NodeWithoutComponentsAnswersWithoutAContainer)
{
    Node* node = Node::create();
    EXPECT_FALSE(node->removeComponent("none"));
    EXPECT_EQ(node->getComponent("none"), nullptr);
    // Neither call has a result to check; they only have to return on a node that never had a
    // component.
    node->removeAllComponents();
    node->update(0.1f);

    engine::ComponentContainer container(node);
    EXPECT_TRUE(container.isEmpty());
    EXPECT_FALSE(container.remove("none"));
    container.visit(0.1f);
}

TEST_F(ComponentContainerTest, OwnerUpdateUpdatesComponentsAndRemoveAllUnschedulesIt)
{
    engine::Scene* scene = runScene();
    CountingNode* node = CountingNode::create();
    scene->addChild(node);
    // The update is scheduled before the component is added, and a single scheduler tick then
    // reaches the node once and the component once.
    node->scheduleUpdate();
    node->addComponent(ProbeComponent::create("a", &log, &destroyed));
    director->getScheduler()->update(1.0f / 60.0f);
    EXPECT_EQ(node->updates, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.update"}));

    node->removeAllComponents();
    EXPECT_EQ(log.back(), "a.exit");
    director->getScheduler()->update(1.0f / 60.0f);
    EXPECT_EQ(node->updates, 1) << "removeAll ends the owner's per-frame update";
    // The removed component was still held by the pool, so its destruction can be counted only
    // after the drain.
    drainPool();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ComponentContainerTest, DestroyedOwnerReleasesEveryComponentOnce)
{
    Node* node = Node::create();
    // Keeps the node alive over the drain below. After that drain the test holds the node's last
    // reference and the node holds the last ones to its components.
    node->retain();
    for (const char* name : {"a", "b", "c"}) {
        node->addComponent(ProbeComponent::create(name, &log, &destroyed));
    }
    drainPool();
    EXPECT_EQ(destroyed, 0);
    node->release();
    EXPECT_EQ(destroyed, 3);
    // Being destroyed with the owner still counts as leaving: each of the three components gets
    // one onExit.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                  [](const std::string& s) { return s.find(".exit") != std::string::npos; }),
        3);
}

// A component that removes itself while being told it leaves.
class SelfRemovingComponent : public Component {
public:
    void onExit() override
    {
        // During an outer removal this calls back into the same node for the same name. The owner
        // check skips the call once the component is detached.
        if (getOwner() != nullptr) {
            getOwner()->removeComponent(getName());
        }
    }
};

TEST_F(ComponentContainerTest, ComponentRemovingItselfInOnExitIsSafe)
{
    Node* node = Node::create();
    auto* component = engine::createAutoreleased<SelfRemovingComponent>();
    component->setName("self");
    node->addComponent(component);
    // The outer call still reports success although the component asked for its own removal
    // halfway through. The pool's reference keeps the component alive, so it can be added again
    // below for the removeAllComponents() path.
    EXPECT_TRUE(node->removeComponent("self"));
    EXPECT_EQ(node->getComponent("self"), nullptr);
    node->addComponent(component);
    node->removeAllComponents();
    EXPECT_EQ(node->getComponent("self"), nullptr);
}

} // namespace
