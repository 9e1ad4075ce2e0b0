/*
 * Gives render tests a fresh game environment with a running scene, and lets them drive it by
 * hand. SetUp points the file lookup at the game's bundle, rebuilds the singletons and starts an
 * empty scene; TearDown takes them down again. In between, a test moves time with advance, sends
 * input with touch and renders with draw, none of which triggers the others.
 */
#include "tests/render/game/core/GameRenderTest.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/platform/FileUtils.h"
#include "game/core/ActionManage.h"
#include "hostkit/Bundle.h"

namespace gametest {

void GameRenderTest::SetUp()
{
    SpriteRenderTest::SetUp();
    hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
    // Dropped after the root is set, so the next FileUtils instance is created with the new root
    // in place.
    engine::FileUtils::destroyInstance();
    ActionManage::destroyInstance();
    editor::ArmatureDataManager::destroyInstance();
    editor::ArmatureDataManager* armatures = editor::ArmatureDataManager::getInstance();
    armatures->addArmatureFileInfo("animation/dqita.ExportJson");
    armatures->addArmatureFileInfo("animation/dbaoxiang.ExportJson");
    director->getEventDispatcher()->setEnabled(true);
    scene = engine::Scene::create();
    director->runWithScene(scene);
    // Makes the scene current at once, as no main loop runs here to do it.
    director->setNextScene();
}

void GameRenderTest::TearDown()
{
    if (_touch != nullptr) {
        _touch->release();
        _touch = nullptr;
    }
    ActionManage::destroyInstance();
    drainPool();
    engine::Director::destroyInstance();
    editor::ArmatureDataManager::destroyInstance();
    SpriteRenderTest::TearDown();
}

void GameRenderTest::advance(float dt, int steps)
{
    for (int i = 0; i < steps; ++i) {
        director->getScheduler()->update(dt);
    }
}

void GameRenderTest::touch(engine::EventTouch::Phase phase, float x, float y)
{
    // One touch object throughout: the dispatcher follows a claimed touch by it.
    if (_touch == nullptr) {
        // The fixture owns this reference until TearDown releases it.
        _touch = new engine::Touch();
    }
    // Flips y, as the touch point is measured from the top: in a window 510 high, y = 100 becomes
    // 410.
    _touch->setTouchPoint(0, x, director->getWinSize().height - y);
    engine::EventTouch event;
    event.setPhase(phase);
    event.setTouches({_touch});
    director->getEventDispatcher()->dispatchEvent(&event);
}

void GameRenderTest::draw(uint8_t r, uint8_t g, uint8_t b)
{
    clear(r, g, b);
    renderFrame(scene);
}

} // namespace gametest
