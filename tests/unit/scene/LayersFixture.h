#pragma once

#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/scene/Scene.h"

namespace layerstest {

// A fresh Director at 850 x 510 with its dispatcher on, for every test; the release
// pool is drained and the Director destroyed afterwards.
class LayersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setWinSize(engine::Size(850.0f, 510.0f));
        director->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        drainPool();
        engine::Director::destroyInstance();
        drainPool();
    }

    static void drainPool() { engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); }

    engine::EventDispatcher* dispatcher() const { return director->getEventDispatcher(); }

    // A running scene, as the frame loop makes one.
    engine::Scene* runScene()
    {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        director->setNextScene();
        return scene;
    }

    engine::Director* director = nullptr;
};

} // namespace layerstest
