#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"
#include "tests/support/SceneFixture.h"

using engine::Event;
using engine::EventCustom;
using engine::EventListenerCustom;
using engine::EventListenerTouchOneByOne;
using engine::EventTouch;
using engine::Node;
using engine::Touch;

namespace {

// Every test drains the release pool before dispatching, so the dispatcher holds the
// only reference to each listener: anything it frees too early is reported by
// AddressSanitizer.
class DispatchReentrancyTest : public testsupport::SceneFixture {
protected:
    EventListenerCustom* addPing(const std::string& name, const std::function<void()>& extra = nullptr)
    {
        return dispatcher()->addCustomEventListener("ping", [this, name, extra](EventCustom*) {
            log.push_back(name);
            if (extra) {
                extra();
            }
        });
    }

    std::vector<std::string> log;
};

TEST_F(DispatchReentrancyTest, NestedDispatchNeverFreesWhatTheOuterOneWalks)
{
    bool nested = false;
    addPing("first", [&] {
        if (nested) {
            // Inside the nested dispatch: drop the whole group and start a new one.
            dispatcher()->removeCustomEventListeners("ping");
            addPing("newcomer");
            return;
        }
        nested = true;
        dispatcher()->dispatchCustomEvent("ping");
    });
    addPing("second");
    drainPool();

    dispatcher()->dispatchCustomEvent("ping");
    // The outer walk went on over the old group without calling the removed listeners.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));

    log.clear();
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"newcomer"}));
}

TEST_F(DispatchReentrancyTest, ListenerRemovingItselfInANestedDispatch)
{
    EventListenerCustom* self = nullptr;
    int depth = 0;
    self = addPing("self", [&] {
        if (++depth == 1) {
            dispatcher()->dispatchCustomEvent("ping");
        } else {
            dispatcher()->removeEventListener(self);
        }
    });
    addPing("other");
    drainPool();

    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"self", "self", "other", "other"}));
    log.clear();
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

// The last call decides, however often a callback toggles the registration, in every
// dispatch that reaches it: the listener ends unregistered, or registered once (one call
// per touch, one reference).
TEST_F(DispatchReentrancyTest, ListenerRemovedAndAddedAgainInOneDispatchEndsWithTheLastCall)
{
    struct Case {
        int toggles; // remove, add, remove, add, ... starting with a remove
        bool registered;
    };
    engine::Scene* scene = runScene();
    for (const Case& c : {Case{2, true}, Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.toggles);
        log.clear();
        Node* node = Node::create();
        scene->addChild(node);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->retain(); // the test's own reference, so the count can be read after
        listener->onTouchBegan = [&](Touch*, Event*) {
            log.push_back("began");
            for (int i = 0; i < c.toggles; ++i) {
                if (i % 2 == 0) {
                    dispatcher()->removeEventListener(listener);
                } else {
                    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
                }
            }
            return false;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        drainPool();

        auto* touch = new Touch();
        EventTouch event;
        event.setTouches({touch});
        dispatcher()->dispatchEvent(&event);
        dispatcher()->dispatchEvent(&event);
        EXPECT_EQ(log.size(), c.registered ? 2u : 1u);
        EXPECT_EQ(listener->isRegistered(), c.registered);
        EXPECT_EQ(listener->getAssociatedNode(), c.registered ? node : nullptr);
        EXPECT_EQ(listener->getReferenceCount(), c.registered ? 2u : 1u);
        touch->release();
        node->removeFromParent();
        listener->release();
    }
}

TEST_F(DispatchReentrancyTest, NodeDestroyedByItsOwnTouchCallback)
{
    engine::Scene* scene = runScene();
    Node* popup = Node::create();
    Node* closeButton = Node::create();
    Node* behind = Node::create();
    scene->addChild(behind);
    scene->addChild(popup);
    popup->addChild(closeButton);

    auto* closing = EventListenerTouchOneByOne::create();
    closing->onTouchBegan = [](Touch*, Event*) { return true; };
    closing->onTouchEnded = [&](Touch*, Event* event) {
        log.push_back("close");
        EXPECT_EQ(event->getCurrentTarget(), closeButton);
        // The scene holds the only reference: the popup, its button and this listener's
        // node go now, inside the dispatch.
        popup->removeFromParent();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(closing, closeButton);
    auto* watcher = EventListenerTouchOneByOne::create();
    watcher->onTouchBegan = [](Touch*, Event*) { return true; };
    watcher->onTouchEnded = [&](Touch*, Event*) { log.push_back("behind"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(watcher, behind);
    drainPool();

    auto* touch = new Touch();
    EventTouch event;
    event.setTouches({touch});
    for (EventTouch::Phase phase : {EventTouch::Phase::BEGAN, EventTouch::Phase::ENDED}) {
        event.setPhase(phase);
        dispatcher()->dispatchEvent(&event);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close", "behind"}));
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    touch->release();
}

TEST_F(DispatchReentrancyTest, DirectorDestroyedFromACallback)
{
    engine::Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    addPing("first", [] { engine::Director::destroyInstance(); });
    addPing("second");
    drainPool();

    engine::EventDispatcher* oldDispatcher = dispatcher();
    oldDispatcher->dispatchCustomEvent("ping");
    // The dispatcher went disabled with the Director, so the second listener was not
    // called, and it outlived the dispatch that was running.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    director = engine::Director::getInstance();
}

} // namespace
