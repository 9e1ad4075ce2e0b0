/*
 * Builds and takes down a headless game for tests of the root layer. SetUp replaces the Director
 * and managers, hands the engine a renderer and starts the scene; the helpers then step the
 * scheduler, search the node tree, read collected log lines and draw. TearDown destroys the
 * Director, and the scene with it, before the managers and the renderer. The renderer pointer and
 * the log lines are static, so the hook and the log sink reach them without a capture.
 */
#include "tests/render/game/RootLayerTest.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/LabelProtocol.h"
#include "game/ActionManage.h"
#include "game/GuideManage.h"
#include "game/LevelManage.h"
#include "game/PluginChannel.h"
#include "game/SXmlManage.h"
#include "game/Sound.h"
#include "game/UserData.h"
#include "hostkit/Bundle.h"

namespace roottest {

namespace {

engine::Renderer* s_renderer = nullptr;

std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Runs at both ends of a test, so one test's singletons don't carry state into the next.
void resetManagers()
{
    ActionManage::destroyInstance();
    GuideManage::destroyInstance();
    UserData::destroyInstance();
    LevelManage::destroyInstance();
    SXmlManage::destroyInstance();
    PluginChannel::destroyInstance();
    editor::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

} // namespace

void RootLayerTest::SetUp()
{
    GLTest::SetUp();
    hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
    resetManagers();
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setWinSize(engine::Size(850.0f, 510.0f));
    director->getEventDispatcher()->setEnabled(true);
    engine::RenderContext::Hooks hooks;
    hooks.renderer = [] { return s_renderer; };
    engine::RenderContext::setHooks(hooks);
    engine::Configuration::getInstance()->gatherGPUInfo();
    // The cache may still describe GL state set for an earlier test, and a stale entry would let a
    // needed GL call be skipped.
    engine::GL::invalidateStateCache();
    _renderer = std::make_unique<engine::Renderer>();
    _renderer->initGLView();
    // Borrowed from the fixture: the renderer hook returns null until this line and again after
    // TearDown.
    s_renderer = _renderer.get();
    director->setProjection(engine::Director::Projection::_2D);
    setSoundEngine(&sound);
    resetSoundState();
    logLines().clear();
    engine::setLogSink([](const char* line) { logLines().emplace_back(line); });

    UserData* player = UserData::getInstance();
    // The lambda reads the fixture's clock, so this UserData must be destroyed before the fixture;
    // resetManagers does that in TearDown.
    player->setDeviceClock([this] { return now; });
    scene = GameScene::createGameScene();
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    // No main loop runs here, so the switch to the scene is made by hand before root is read.
    director->setNextScene();
    root = GameScene::getInstance();
    ASSERT_NE(root, nullptr);
}

void RootLayerTest::TearDown()
{
    engine::setLogSink(nullptr);
    drainPool();
    engine::Director::destroyInstance();
    // Objects autoreleased while the Director shuts down could keep the root layer alive and fail
    // the next check.
    drainPool();
    EXPECT_EQ(GameScene::getInstance(), nullptr) << "the root layer outlived its scene";
    resetManagers();
    setSoundEngine(nullptr);
    resetSoundState();
    _renderer.reset();
    s_renderer = nullptr;
    engine::RenderContext::setHooks(engine::RenderContext::Hooks());
    engine::GL::invalidateStateCache();
    hostkit::Bundle::setResourceRoot("");
}

void RootLayerTest::drainPool()
{
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

void RootLayerTest::advance(float dt, int steps)
{
    // Steps are separate updates: advance(0.1f, 12) gives twelve ticks of 0.1 s, not one of 1.2 s.
    for (int i = 0; i < steps; ++i) {
        director->getScheduler()->update(dt);
    }
}

void RootLayerTest::runLoadingSteps()
{
    for (int step = 1; step <= 9; ++step) {
        root->loadStep(step);
        advance(1.0f / 60.0f);
    }
}

int RootLayerTest::countTagged(int tag) const
{
    const auto& children = root->getChildren();
    return static_cast<int>(
        std::count_if(children.begin(), children.end(), [tag](const engine::Node* node) { return node->getTag() == tag; }));
}

engine::Node* RootLayerTest::find(engine::Node* under, const std::string& name)
{
    return GameScene::findNamed(under, name);
}

std::string RootLayerTest::text(engine::Node* under, const std::string& name)
{
    const auto* label = dynamic_cast<const engine::LabelProtocol*>(find(under, name));
    // An empty result can mean a missing node, a node that is no label, or a label without text.
    return label != nullptr ? label->getString() : std::string();
}

bool RootLayerTest::logged(const std::string& text)
{
    // Matches part of a line, among those written since SetUp installed the sink.
    return std::any_of(logLines().begin(), logLines().end(),
        [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string RootLayerTest::screenshot(const std::string& name)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Visiting only queues draw commands; render() issues them, and must do so before the pixels
    // are read.
    scene->visit(_renderer.get(), engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    _renderer->render();
    return GLTest::screenshot(name);
}

} // namespace roottest
