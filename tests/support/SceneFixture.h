/*
 * Lets tests drive scenes and nodes through a Director without setting up any rendering, and
 * observe which calls reach a node and in what order. SceneFixture replaces the Director around
 * each test, and runScene() puts a scene on stage. RecordingNode objects added to it append to one
 * vector owned by the test, so their entries show the order across several nodes.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace testsupport {

// A fresh Director (design size 850 x 510, dispatcher enabled) for every test, and
// nothing left behind: the release pool is drained and the Director destroyed after it.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears away a Director that an earlier test with another fixture may have left.
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setWinSize(engine::Size(850.0f, 510.0f));
        dispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        // The first drain frees pooled objects while the Director is still there, the second what
        // its destruction adds to the pool.
        drainPool();
        engine::Director::destroyInstance();
        drainPool();
    }

    static void drainPool() { engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); }

    engine::EventDispatcher* dispatcher() const { return director->getEventDispatcher(); }
    engine::Scheduler* scheduler() const { return director->getScheduler(); }

    // What the frame loop does with a new scene: run it and switch to it.
    engine::Scene* runScene()
    {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        // runWithScene() alone does not finish the switch here; the frame loop is not running, so
        // the change is made by hand.
        director->setNextScene();
        return scene;
    }

    engine::Director* director = nullptr;
};

// A node that records its life-cycle calls, draws and updates into a shared log.
class RecordingNode : public engine::Node {
public:
    // The node belongs to the release pool, so the caller must not release it. The log is borrowed
    // and may be null; it has to outlive the node, including calls made during TearDown().
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* node = new RecordingNode();
        node->setName(name);
        node->_log = log;
        node->autorelease();
        return node;
    }

    void onEnter() override
    {
        // Recorded before the base call, here and in the other life-cycle methods, so the entry
        // precedes whatever that call sets off.
        record("enter");
        engine::Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("finish");
        engine::Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitStart");
        engine::Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        engine::Node::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        engine::Node::cleanup();
    }
    void draw(engine::Renderer* /*renderer*/, const engine::Mat4& transform, uint32_t flags) override
    {
        lastFlags = flags;
        lastTransform = transform;
        // Has to be read during the draw, as the matrix stack changes once the visit moves on.
        modelViewTopAtDraw =
            engine::Director::getInstance()->getMatrix(engine::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
        if (_log != nullptr) {
            // A draw is the bare name, so a node "a" logs "a" here but "a.enter" on entering.
            _log->push_back(getName());
        }
    }
    void update(float dt) override
    {
        ++updates;
        lastDelta = dt;
    }
    void tick(float /*dt*/) { ++ticks; }

    // Keeps this value until the first draw, which tells a node never drawn from one drawn with
    // flags 0.
    uint32_t lastFlags = 0xFFFFFFFFu;
    engine::Mat4 lastTransform;
    engine::Mat4 modelViewTopAtDraw;
    int updates = 0;
    int ticks = 0;
    float lastDelta = 0.0f;

private:
    void record(const char* what)
    {
        if (_log != nullptr) {
            _log->push_back(getName() + "." + what);
        }
    }

    std::vector<std::string>* _log = nullptr;
};

} // namespace testsupport
