// 200 armatures of 20 bones each playing a looping movement, drawn headless at 850 x 510
// by the engine's full frame. Reports milliseconds per frame split into the update
// (Scheduler step: animations, tweens, bone transforms) and the draw (visit, render and
// glFinish), and the draw calls per frame.
//
//   bench_armatures [--frames F] [--warmup W] [--count N] [--screenshot FILE]

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeadlessBench.h"
#include "engine/core/Clock.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/DataReaderHelper.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"
#include "hostkit/SdlGLSurface.h"
#include "hostkit/HeapSettings.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 510;
// The sheet is a 4 by 4 grid of 16-pixel tiles, 64 pixels a side. sheetPixels and sheetPlist both
// number the tiles row by row from 0 to 15 and must keep doing so to agree.
constexpr int kTile = 16;
constexpr int kTiles = 4;
constexpr int kSheetSide = kTile * kTiles;
constexpr int kLimbs = 4;
constexpr int kBonesPerLimb = 5;

using Clock = std::chrono::steady_clock;

struct Options {
    int frames = 300;
    int warmup = 30;
    int count = 200;
    std::string screenshot; // the last frame as a PNG
};

// Reads the arguments in key and value pairs, so a last key without a value is ignored. Text that
// is not a number counts as 0 and is then raised to the option's minimum.
Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (key == "--screenshot") {
            options.screenshot = argv[i + 1];
        } else if (key == "--frames") {
            // At least one frame, because the report divides by this number.
            options.frames = std::max(1, value);
        } else if (key == "--warmup") {
            options.warmup = std::max(0, value);
        } else if (key == "--count") {
            options.count = std::max(1, value);
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
        }
    }
    return options;
}

// Fills each tile with one opaque colour derived from its number. The formulas stay within a byte
// for all 16 tiles: red ends at 240, green at 65, and blue is below 250.
std::vector<uint8_t> sheetPixels()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetSide) * kSheetSide * 4, 0);
    for (int y = 0; y < kSheetSide; ++y) {
        for (int x = 0; x < kSheetSide; ++x) {
            // Pixel (20, 35) lies in column 1 of row 2, which is tile 9.
            const int tile = (y / kTile) * kTiles + x / kTile;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kSheetSide + x) * 4];
            p[0] = static_cast<uint8_t>(60 + tile * 12);
            p[1] = static_cast<uint8_t>(200 - tile * 9);
            p[2] = static_cast<uint8_t>(90 + (tile * 41) % 160);
            p[3] = 255;
        }
    }
    return rgba;
}

std::string sheetPlist()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (int tile = 0; tile < kTiles * kTiles; ++tile) {
        char entry[256];
        // Tile 9 becomes part09.png at {16,32}: column 9 % 4 = 1 and row 9 / 4 = 2, each times 16.
        std::snprintf(entry, sizeof(entry),
            "<key>part%02d.png</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{%d,%d}</string>"
            "<key>rotated</key><false/></dict>\n",
            tile, (tile % kTiles) * kTile, (tile / kTiles) * kTile, kTile, kTile, kTile, kTile);
        text += entry;
    }
    return text + "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer></dict>\n</dict>\n</plist>\n";
}

// Four limbs of five bones, each bone swinging over a 60-frame loop.
std::string armatureJson()
{
    std::string bones;
    std::string tracks;
    for (int limb = 0; limb < kLimbs; ++limb) {
        for (int joint = 0; joint < kBonesPerLimb; ++joint) {
            const std::string name = "b" + std::to_string(limb) + "_" + std::to_string(joint);
            // The first joint of a limb has no parent; each later one names the joint before it,
            // so a swing near the root carries on down the limb.
            const std::string parent = joint == 0 ? "" : "b" + std::to_string(limb) + "_" + std::to_string(joint - 1);
            // A quarter turn per limb spreads the four in a cross. Only the first joint gets this
            // angle, as the others take it over from their parent.
            const float angle = 1.5707964f * static_cast<float>(limb);
            char bone[512];
            // z runs from 0 to 19 without repeats, while the part number wraps at the 16 tiles:
            // the last joint of limb 3 has z 19 and shows part03.png.
            std::snprintf(bone, sizeof(bone),
                R"(%s{"name": "%s", "parent": "%s", "x": %.3f, "y": %.3f, "z": %d, "kX": %.4f, "kY": %.4f,
                   "display_data": [{"displayType": 0, "name": "part%02d.png"}]})",
                bones.empty() ? "" : ", ", name.c_str(), parent.c_str(), joint == 0 ? 0.0f : 10.0f, 0.0f,
                limb * kBonesPerLimb + joint, joint == 0 ? angle : 0.0f, joint == 0 ? -angle : 0.0f,
                (limb * kBonesPerLimb + joint) % (kTiles * kTiles));
            bones += bone;
            char track[512];
            // The last key, at frame 59, repeats the pose of frame 0, so the loop starts over
            // without a jump.
            std::snprintf(track, sizeof(track),
                R"(%s{"name": "%s", "frame_data": [{"fi": 0, "kX": -0.3, "kY": 0.3, "twE": 3},
                   {"fi": 30, "kX": 0.3, "kY": -0.3, "twE": 3}, {"fi": 59, "kX": -0.3, "kY": 0.3}]})",
                tracks.empty() ? "" : ", ", name.c_str());
            tracks += track;
        }
    }
    return R"({"armature_data": [{"name": "dancer", "version": 1.1, "bone_data": [)" + bones
        + R"(]}], "animation_data": [{"name": "dancer", "mov_data": [{"name": "dance", "dr": 60, "lp": true,
        "to": 0, "mov_bone_data": [)"
        + tracks + "]}]}]}";
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    hostkit::applyHeapSettings();
    const Options options = parseOptions(argc, argv);
    // The final 0 keeps a driver already set in the environment. This has to come before the
    // surface is created, since SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    hostkit::GLSurfaceConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.title = "bench_armatures";
    std::unique_ptr<hostkit::SdlGLSurface> surface = hostkit::SdlGLSurface::create(config);
    // Without a surface the folder stays empty too, so the one check below covers both failures.
    const std::string dir =
        surface ? bench::writeSheet("parts", kSheetSide, sheetPixels(), sheetPlist()) : std::string();
    if (dir.empty()) {
        std::fprintf(stderr, "no GLES2 surface or no sheet\n");
        return 1;
    }

    hostkit::Bundle::setResourceRoot(dir);
    // Dropped after the resource root is set, so that the next use creates an instance under the
    // new root and parts.plist is looked for in the temporary folder.
    engine::FileUtils::destroyInstance();
    bench::StepClock clock;
    engine::Director* director = bench::startDirector(surface.get(), &clock, kWidth, kHeight);
    // The frames are registered before the armatures are created, because the bones refer to them
    // by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("parts.plist");

    editor::ArmatureFileContext context;
    context.fileName = "dancer.ExportJson";
    if (!editor::DataReaderHelper::getInstance()->addDataFromJsonCache(armatureJson(), context)) {
        std::fprintf(stderr, "the armature did not load\n");
        return 1;
    }

    engine::Scene* scene = engine::Scene::create();
    const int columns = 20;
    for (int i = 0; i < options.count; ++i) {
        editor::Armature* armature = editor::Armature::create("dancer");
        // Twenty to a row, 42 apart, in rows 48 apart: number 25 stands at (230, 78). After ten
        // rows the places repeat, so number 200 lies on top of number 0, and a larger count adds
        // load without leaving the picture.
        armature->setPosition(20.0f + static_cast<float>(i % columns) * 42.0f,
            30.0f + static_cast<float>(i / columns % 10) * 48.0f);
        scene->addChild(armature);
        armature->getAnimation()->play("dance");
        // Starts the armatures at different frames of the 60-frame loop, so that they do not all
        // move through the same pose together. The movement has to be playing before it can be
        // moved to a frame.
        armature->getAnimation()->gotoAndPlay(i % 60);
    }
    director->runWithScene(scene);

    // Set by the listener in the middle of mainLoop, this is the point that divides a frame's time
    // into update and draw. The listener holds a reference to it, so it must stay alive as long as
    // frames run.
    Clock::time_point afterUpdate;
    director->getEventDispatcher()->addCustomEventListener(engine::Director::EVENT_AFTER_UPDATE,
        [&afterUpdate](engine::EventCustom*) { afterUpdate = Clock::now(); });
    Clock::duration updateTime{};
    Clock::duration drawTime{};
    // Negative frames run untimed. The extra one means that even --warmup 0 leaves the first
    // frame, with its one-time setup, out of the figures; the default of 30 gives 31 untimed
    // frames.
    for (int frame = -options.warmup - 1; frame < options.frames; ++frame) {
        clock.advance();
        const Clock::time_point start = Clock::now();
        director->mainLoop();
        // Waits for the GL work to complete, so that its cost falls into this frame's draw time
        // and not into a later frame.
        glFinish();
        const Clock::time_point end = Clock::now();
        if (frame >= 0) {
            updateTime += afterUpdate - start;
            drawTime += end - afterUpdate;
        }
    }
    // Read once after the loop, not averaged over the frames.
    const uint64_t callsPerFrame = director->getRenderer()->getDrawnBatches();
    // The pixels are read back only after the timing is over, so a screenshot does not change the
    // figures.
    if (!options.screenshot.empty()) {
        hostkit::writePng(options.screenshot, kWidth, kHeight, surface->readPixels());
    }
    std::printf("armatures: %d of %d bones, %d frames after %d of warm-up at %dx%d\n", options.count,
        kLimbs * kBonesPerLimb, options.frames, options.warmup, kWidth, kHeight);
    std::printf("update %8.3f ms/frame  draw %8.3f ms/frame  draw calls/frame %llu\n",
        milliseconds(updateTime) / options.frames, milliseconds(drawTime) / options.frames,
        static_cast<unsigned long long>(callsPerFrame));
    std::filesystem::remove_all(dir);
    return 0;
}
