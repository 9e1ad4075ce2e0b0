// A level in full swing, headless at 850 x 510 over the game's bundle: six seated
// guests, ten plates on the belt, the cooking bar running and coins flying to the
// counter. Reports milliseconds per frame of the level's own frame (GameLayer::updateGame),
// the rest of the update (actions and armatures), the scene visit (no GL), the render
// with glFinish, and the whole frame.
//
//   bench_level [--frames F] [--warmup W]

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchOptions.h"
#include "bench/HeadlessBench.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"
#include "game/core/ActionManage.h"
#include "game/level/GameLayer.h"
#include "game/base/GameRandom.h"
#include "game/data/LevelManage.h"
#include "game/player/UserData.h"
#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "hostkit/HeapSettings.h"
#include "hostkit/SdlGLSurface.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 510;
// Used twice in fillLevel, as the player's current level and to pick the level data, so the two
// stay in step.
constexpr int kLevel = 4;
constexpr int kPlates = 10;
// In frames: at 60 frames a second a launch every 20 frames makes three per simulated second.
constexpr int kCoinEvery = 20;
constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

// Keeps the fraction: 2500 microseconds give 2.5, where a cast to whole milliseconds would give 2.
double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Six guests who never run out of patience, ten plates nobody ordered spread along the
// belt (they circle for ever) and a pot cooking.
void fillLevel(GameLayer* level)
{
    UserData::getInstance()->setDangqianGuanka(kLevel);
    level->resetLevel();
    level->setLevelData(LevelManage::getInstance()->getLevelData(kLevel));
    level->setIsPause(false);
    for (int seat = 0; seat < GameLayer::kSeats; ++seat) {
        level->addGuest();
    }
    // Runs once every guest has been added, so these values replace whatever patience the seating
    // set, whichever seat each addGuest call filled.
    for (int seat = 0; seat < GameLayer::kSeats; ++seat) {
        level->seatPatience[seat] = 1000000;
    }
    engine::Node* belt = level->getWidgetByName("Panel_huoguo");
    for (int i = 0; i < kPlates; ++i) {
        engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName("dhuoguo/laguo023.png");
        // Without the sprite frame an empty sprite stands in: the belt still has ten plates to
        // move, but they cost less to draw.
        if (plate == nullptr) {
            plate = engine::Sprite::create();
        }
        // 999012000, which still fits a 32-bit int.
        plate->setTag(999 * 1000000 + 12000);
        plate->setScale(0.9f);
        // The plates queue up to the left of the belt's entry, 85 apart: the first starts 85
        // before it, the tenth 850 before it.
        plate->setPosition(level->beltEntry.x - 85.0f * static_cast<float>(i + 1), level->beltEntry.y);
        if (belt != nullptr) {
            belt->addChild(plate, 2);
        }
        level->beltPlates.pushBack(plate);
    }
    level->cooking = 1;
}

// Called before every frame, warm-up included, so the load stays the same to the end of the run. A
// cooking value other than 0 is left alone, which lets a cycle in progress run on; only a pot back
// at 0 is started again.
void keepCooking(GameLayer* level)
{
    if (level->cooking == 0) {
        level->cooking = 1;
    }
    level->idleTime = 0.0f;
}

} // namespace

int main(int argc, char** argv)
{
    hostkit::applyHeapSettings();
    BenchOptions defaults;
    defaults.frames = 600;
    defaults.warmup = 60;
    const BenchOptions options = parseBenchOptions(argc, argv, defaults);
    // The last argument 0 keeps a driver the caller has already set. It has to come before the
    // surface is created, when SDL picks its driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    hostkit::GLSurfaceConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.title = "bench_level";
    std::unique_ptr<hostkit::SdlGLSurface> surface = hostkit::SdlGLSurface::create(config);
    std::string data = (std::filesystem::temp_directory_path() / "bench-level-XXXXXX").string();
    // mkdtemp writes the folder's real name over the six X's in place, so from here on data names
    // the new folder. The surface is tested first: if it failed, no folder is made.
    if (!surface || mkdtemp(data.data()) == nullptr) {
        std::fprintf(stderr, "no GLES2 surface or no data folder\n");
        return 1;
    }
    hostkit::Folders::setDataDir(data);
    hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
    // Dropped after the resource root is set, so that the next getInstance builds a new one under
    // that root.
    engine::FileUtils::destroyInstance();
    bench::StepClock clock;
    engine::Director* director = bench::startDirector(surface.get(), &clock, kWidth, kHeight);
    setFixedGameSeed(true, 20240301);
    // The coin pools' armatures, which the root layer registers while the game loads.
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo("animation/dbaoxiang.ExportJson");
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo("animation/dqita.ExportJson");

    engine::Scene* scene = engine::Scene::create();
    GameLayer* level = GameLayer::create();
    if (level == nullptr) {
        std::fprintf(stderr, "the play layer could not be built from %s\n", ENGINE_BUNDLE_RESOURCES);
        return 1;
    }
    scene->addChild(level);
    director->runWithScene(scene);
    fillLevel(level);
    // The level's frame is timed on its own, so the Scheduler does not run it.
    level->unschedule(static_cast<engine::SEL_SCHEDULE>(&GameLayer::updateGame));
    const engine::Vec2 counter(60.0f, 470.0f);

    Clock::time_point afterUpdate;
    Clock::time_point afterVisit;
    engine::EventDispatcher* events = director->getEventDispatcher();
    // Both listeners fire inside mainLoop and write to locals of main by reference; they split
    // that one call into update, visit and render.
    events->addCustomEventListener(
        engine::Director::EVENT_AFTER_UPDATE, [&afterUpdate](engine::EventCustom*) { afterUpdate = Clock::now(); });
    events->addCustomEventListener(
        engine::Director::EVENT_AFTER_VISIT, [&afterVisit](engine::EventCustom*) { afterVisit = Clock::now(); });
    Clock::duration gameTime{};
    Clock::duration updateTime{};
    Clock::duration visitTime{};
    Clock::duration renderTime{};
    // Negative frames are the untimed ones: with the default warm-up of 60 the count goes from -61
    // to -1, then from 0 to 599 for the timed frames.
    for (int frame = -options.warmup - 1; frame < options.frames; ++frame) {
        keepCooking(level);
        // The remainder of a negative frame is 0 at multiples of 20 too, so coins already fly at
        // -60, -40 and -20. The launch comes before the start time and is not measured; only the
        // work the flying coins cause is.
        if (frame % kCoinEvery == 0) {
            ActionManage::getInstance()->feijinbi(level, engine::Vec2(425.0f, 300.0f), counter);
        }
        clock.advance();
        const Clock::time_point start = Clock::now();
        level->updateGame(kFrame);
        const Clock::time_point afterGame = Clock::now();
        director->mainLoop();
        // Waits for the drawing queued by this frame; otherwise its cost would spill into the next
        // frame's times.
        glFinish();
        const Clock::time_point end = Clock::now();
        if (frame >= 0) {
            // The four spans share their end points, so their sum is exactly the time from start
            // to end, with no gap or overlap.
            gameTime += afterGame - start;
            updateTime += afterUpdate - afterGame;
            visitTime += afterVisit - afterUpdate;
            renderTime += end - afterVisit;
        }
    }
    // Read after the last frame, so the printed line shows whether the guests and plates were
    // still there at the end. Plates are summed over the belt and the queue, as either list may
    // hold them.
    int seated = 0;
    for (const int busy : level->seatBusy) {
        seated += busy;
    }
    const double frames = options.frames;
    std::printf("level %d: %d seated guests, %zu plates on the belt, %d frames after %d of warm-up at %dx%d\n", kLevel,
        seated, level->beltPlates.size() + level->queuedPlates.size(), options.frames, options.warmup, kWidth,
        kHeight);
    std::printf("game frame %7.3f ms  actions+armatures %7.3f ms  visit %7.3f ms  render+finish %7.3f ms  "
                "whole %7.3f ms per frame\n",
        milliseconds(gameTime) / frames, milliseconds(updateTime) / frames, milliseconds(visitTime) / frames,
        milliseconds(renderTime) / frames, milliseconds(gameTime + updateTime + visitTime + renderTime) / frames);
    // Totals over all timed frames; the frame count cancels out in the shares. With 1 ms game, 1
    // ms update, 2 ms visit and 4 ms render, the game takes 25 % of the CPU work and 12.5 % of the
    // whole.
    const double cpu = milliseconds(gameTime + updateTime + visitTime);
    const double whole = cpu + milliseconds(renderTime);
    std::printf("game update share: %.1f %% of the CPU work before the render, %.1f %% of the whole frame\n",
        cpu > 0.0 ? 100.0 * milliseconds(gameTime) / cpu : 0.0,
        whole > 0.0 ? 100.0 * milliseconds(gameTime) / whole : 0.0);
    setFixedGameSeed(false, 0);
    std::filesystem::remove_all(data);
    return 0;
}
