/*
 * Builds the whole game scene for a test and lets the test drive it by hand. SetUp() drops the
 * game's singletons, starts the render fixture, puts in the test's clock and sound engine and
 * makes the scene current; TearDown() takes this apart again. In between, advance() steps the
 * scheduler, and touches go through the event dispatcher. The other helpers find nodes, wait until
 * a widget takes taps, or bring the game to its menu or into a level.
 */
#include "tests/render/game/root/RootLayerTest.h"

#include <algorithm>

#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Widget.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"
#include "game/core/ActionManage.h"
#include "game/screens/start/BeginLayer.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/net/PluginChannel.h"
#include "game/data/SXmlManage.h"
#include "game/level/GameLayer.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "hostkit/Bundle.h"

namespace roottest {

namespace {

// Called on both sides of a test, so that no player data, level data or cached texture passes from
// one test to the next.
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
    // Before the fresh Director, which keeps the texture cache it starts with.
    hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
    resetManagers();
    RenderFixture::SetUp();
    // A fatal failure in the base SetUp() returns only from that function, so it has to be asked
    // for here.
    if (HasFatalFailure()) {
        return;
    }
    director->getEventDispatcher()->setEnabled(true);
    setSoundEngine(&sound);
    resetSoundState();

    UserData* player = UserData::getInstance();
    // The clock reads the fixture's own field, so the player must not outlive the fixture;
    // resetManagers() in TearDown() sees to that.
    player->setDeviceClock([this] { return now; });
    // Runs when the player exists but the scene does not, so a test can set what the scene reads
    // while it is built. A change to offerMapGuides made here still counts, as the loop below
    // reads it afterwards.
    beforeScene();
    for (int n = 1; n <= 10 && !offerMapGuides; ++n) {
        player->setIntForKey("mapGuide_" + std::to_string(n), 1);
    }
    scene = GameScene::createGameScene();
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    // Puts the queued scene in place at once, as no main loop runs here to do it.
    director->setNextScene();
    root = GameScene::getInstance();
    ASSERT_NE(root, nullptr);
}

void RootLayerTest::TearDown()
{
    if (finger != nullptr) {
        finger->release();
        finger = nullptr;
    }
    // The scene has to go before the managers, and the check between them must come before
    // anything could build a new root.
    RenderFixture::TearDown();
    EXPECT_EQ(GameScene::getInstance(), nullptr) << "the root layer outlived its scene";
    resetManagers();
    setSoundEngine(nullptr);
    resetSoundState();
    hostkit::Bundle::setResourceRoot("");
}

void RootLayerTest::touch(engine::EventTouch::Phase phase, const engine::Vec2& at)
{
    // One touch object is kept for all phases, so that a press, its moves and its release belong
    // to the same finger.
    if (finger == nullptr) {
        finger = new engine::Touch();
    }
    // Touch points count y from the top, the caller's point from the bottom: in a window 640 high,
    // y 100 becomes 540.
    finger->setTouchPoint(0, at.x, director->getWinSize().height - at.y);
    engine::EventTouch event;
    event.setPhase(phase);
    event.setTouches({finger});
    director->getEventDispatcher()->dispatchEvent(&event);
}

void RootLayerTest::letItTakeTaps(const engine::Node* widget)
{
    const auto* gated = dynamic_cast<const engine::ui::Widget*>(widget);
    // Waits at most 120 frames, 2 seconds of game time. Null or a node that is no widget is not
    // waited for.
    for (int frame = 0; gated != nullptr && gated->touchGateRefusal() != nullptr && frame < 120; ++frame) {
        advance(1.0f / 60.0f);
    }
}

void RootLayerTest::tapCentre(engine::ui::Widget* widget)
{
    letItTakeTaps(widget);
    const engine::Size size = widget->getContentSize();
    tap(widget->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
}

void RootLayerTest::advance(float dt, int steps)
{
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
    // The cover's closing movement, then the main menu takes over and the start screen
    // leaves.
    for (int frame = 0; frame < 600 && !children<BeginLayer>().empty(); ++frame) {
        advance(1.0f / 60.0f);
    }
}

int RootLayerTest::countTagged(int tag) const
{
    const auto& nodes = root->getChildren();
    return static_cast<int>(
        std::count_if(nodes.begin(), nodes.end(), [tag](const engine::Node* node) { return node->getTag() == tag; }));
}

engine::Node* RootLayerTest::find(engine::Node* under, const std::string& name)
{
    return GameScene::findNamed(under, name);
}

std::string RootLayerTest::text(engine::Node* under, const std::string& name)
{
    const auto* label = dynamic_cast<const engine::LabelProtocol*>(find(under, name));
    // An empty result can mean an empty label, a missing node or a node that is no label.
    return label != nullptr ? label->getString() : std::string();
}

engine::ui::Widget* RootLayerTest::shownWidget(engine::Node* under, const std::string& name)
{
    // A hidden node cuts off its whole branch, so a visible button in a hidden panel is not found.
    if (under == nullptr || !under->isVisible()) {
        return nullptr;
    }
    if (under->getName() == name) {
        return dynamic_cast<engine::ui::Widget*>(under);
    }
    for (engine::Node* child : under->getChildren()) {
        if (engine::ui::Widget* found = shownWidget(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void RootLayerTest::tapWidget(engine::ui::Widget* widget)
{
    letItTakeTaps(widget);
    const engine::Size size = widget->getContentSize();
    tap(widget->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
}

void RootLayerTest::clearLoadingOverlays()
{
    root->hideDengDai();
    for (GuangGaoLayer* advert : children<GuangGaoLayer>()) {
        advert->removeFromParent();
    }
}

void RootLayerTest::startLevelOnPlayLayer(int id, int highest)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(highest);
    player->setDangqianGuanka(id);
    GameLayer* level = root->getGameLayer();
    ASSERT_NE(level, nullptr);
    level->resetLevel();
    // The level's data go in after the reset, so that the reset cannot undo them.
    level->setLevelData(LevelManage::getInstance()->getLevelData(id));
    level->setVisible(true);
    root->hideGameMenu();
    root->pauseGameLayer(false);
    advance(0.0f);
}

std::string RootLayerTest::drawScene(const std::string& fileName)
{
    // Clears to black first, so nothing of an earlier frame stays in the picture.
    clear(0, 0, 0);
    renderFrame(scene);
    return screenshot(fileName);
}

} // namespace roottest
