// N moving 32 x 32 alpha-blended sprites from one sheet, drawn headless at 850 x 510 by
// the engine's full frame (Scheduler step, visit, render) and, in the same run on the
// same SDL window (offscreen video driver), by SDL2's own 2D renderer (GLES2 back end,
// batching on). Every frame ends with glFinish in the program's context, so both pay
// for their rasterisation; the two alternate in runs of ten frames so that the load of
// a shared machine falls on both alike. Prints milliseconds per frame, their ratio and the engine's
// draw calls per frame for each N.
//
//   bench_sprites [--frames F] [--warmup W] [--counts 1000,10000,50000]

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchTiming.h"
#include "bench/HeadlessBench.h"
#include "engine/core/Clock.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"
#include "hostkit/SdlGLSurface.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 510;
constexpr int kTile = 32;
constexpr int kTilesPerRow = 4;
constexpr int kFrames = kTilesPerRow * kTilesPerRow;
constexpr int kSheetSide = kTile * kTilesPerRow;
constexpr float kStep = 1.0f / 60.0f;

using Options = BenchOptions;

Options parseOptions(int argc, char** argv)
{
    return parseBenchOptions(argc, argv, BenchOptions{300, 30, {1000, 10000, 50000}});
}

// The sheet: 16 soft discs of different colours, straight alpha, RGBA rows top first.
std::vector<uint8_t> sheetPixels()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetSide) * kSheetSide * 4, 0);
    for (int frame = 0; frame < kFrames; ++frame) {
        const int ox = (frame % kTilesPerRow) * kTile;
        const int oy = (frame / kTilesPerRow) * kTile;
        const uint8_t r = static_cast<uint8_t>(80 + frame * 11);
        const uint8_t g = static_cast<uint8_t>(255 - frame * 13);
        const uint8_t b = static_cast<uint8_t>(40 + (frame * 37) % 200);
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                const float dx = x + 0.5f - kTile / 2.0f;
                const float dy = y + 0.5f - kTile / 2.0f;
                const float edge = kTile / 2.0f - std::sqrt(dx * dx + dy * dy);
                const float alpha = std::min(1.0f, std::max(0.0f, edge / 4.0f)) * 0.85f;
                uint8_t* p = &rgba[(static_cast<size_t>(oy + y) * kSheetSide + ox + x) * 4];
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = static_cast<uint8_t>(alpha * 255.0f);
            }
        }
    }
    return rgba;
}

std::string sheetPlist()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (int frame = 0; frame < kFrames; ++frame) {
        char entry[256];
        std::snprintf(entry, sizeof(entry),
            "<key>disc%02d.png</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{%d,%d}</string>"
            "<key>rotated</key><false/></dict>\n",
            frame, (frame % kTilesPerRow) * kTile, (frame / kTilesPerRow) * kTile, kTile, kTile, kTile, kTile);
        text += entry;
    }
    text += "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer></dict>\n</dict>\n</plist>\n";
    return text;
}

// Where each sprite starts and how fast it moves; the same for both programs.
struct Mover {
    float x, y, vx, vy;
    int frame;
};

std::vector<Mover> makeMovers(int count)
{
    std::vector<Mover> movers(static_cast<size_t>(count));
    uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (Mover& m : movers) {
        m.x = next() * kWidth;
        m.y = next() * kHeight;
        m.vx = (next() - 0.5f) * 240.0f;
        m.vy = (next() - 0.5f) * 240.0f;
        m.frame = static_cast<int>(next() * kFrames) % kFrames;
    }
    return movers;
}

void step(Mover& m, float dt)
{
    m.x += m.vx * dt;
    m.y += m.vy * dt;
    if (m.x < 0.0f || m.x > kWidth) {
        m.vx = -m.vx;
        m.x = std::min(std::max(m.x, 0.0f), static_cast<float>(kWidth));
    }
    if (m.y < 0.0f || m.y > kHeight) {
        m.vy = -m.vy;
        m.y = std::min(std::max(m.y, 0.0f), static_cast<float>(kHeight));
    }
}

// The engine's scene: the sprites are children of the scene; this node moves them in
// its scheduled per-frame update.
class MoverNode : public engine::Node {
public:
    static MoverNode* create(engine::Scene* scene, int count)
    {
        auto* node = new MoverNode();
        node->init();
        node->autorelease();
        node->_movers = makeMovers(count);
        node->_sprites.reserve(static_cast<size_t>(count));
        char name[32];
        for (const Mover& m : node->_movers) {
            std::snprintf(name, sizeof(name), "disc%02d.png", m.frame);
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
            sprite->setPosition(m.x, m.y);
            scene->addChild(sprite);
            node->_sprites.push_back(sprite);
        }
        scene->addChild(node);
        node->scheduleUpdate();
        return node;
    }

    void update(float dt) override
    {
        for (size_t i = 0; i < _movers.size(); ++i) {
            step(_movers[i], dt);
            _sprites[i]->setPosition(_movers[i].x, _movers[i].y);
        }
    }

private:
    std::vector<Mover> _movers;
    std::vector<engine::Sprite*> _sprites; // held by the scene
};

// The engine's scene of count sprites, running in the Director; its frame function.
BenchFrame engineProgram(hostkit::SdlGLSurface* surface, bench::StepClock* clock, int count)
{
    surface->makeCurrent();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    MoverNode::create(scene, count);
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    return [surface, clock, director] {
        surface->makeCurrent();
        clock->advance();
        director->mainLoop();
        glFinish();
    };
}

// The same scene through SDL's renderer; its frame function.
BenchFrame peerProgram(SDL_Renderer* sdl, SDL_Texture* sheet, int count)
{
    auto movers = std::make_shared<std::vector<Mover>>(makeMovers(count));
    return [sdl, sheet, movers] {
        for (Mover& m : *movers) {
            step(m, kStep);
        }
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Mover& m : *movers) {
            const SDL_Rect source{(m.frame % kTilesPerRow) * kTile, (m.frame / kTilesPerRow) * kTile, kTile, kTile};
            // SDL's y grows downwards; the engine's upwards, from the sprite's centre.
            const SDL_FRect target{m.x - kTile / 2.0f, kHeight - m.y - kTile / 2.0f, kTile, kTile};
            SDL_RenderCopyF(sdl, sheet, &source, &target);
        }
        SDL_RenderPresent(sdl);
        glFinish();
    };
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "opengles2", 0);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    hostkit::GLSurfaceConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.title = "bench_sprites";
    std::unique_ptr<hostkit::SdlGLSurface> surface = hostkit::SdlGLSurface::create(config);
    if (!surface) {
        std::fprintf(stderr, "no SDL window with a GLES2 context\n");
        return 1;
    }

    const std::vector<uint8_t> pixels = sheetPixels();
    const std::string dir = bench::writeSheet("discs", kSheetSide, pixels, sheetPlist());
    if (dir.empty()) {
        std::fprintf(stderr, "cannot write the sprite sheet\n");
        return 1;
    }

    // The engine, drawing into the window's context.
    hostkit::Bundle::setResourceRoot(dir);
    engine::FileUtils::destroyInstance();
    bench::StepClock clock;
    engine::Director* director = bench::startDirector(surface.get(), &clock, kWidth, kHeight);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("discs.plist");
    engine::Texture2D* engineSheet = engine::TextureCache::getInstance()->getTextureForKey("discs.png");
    if (engineSheet == nullptr) {
        std::fprintf(stderr, "the engine could not load the sheet\n");
        return 1;
    }
    engineSheet->setAliasTexParameters();

    // The peer: SDL's renderer on the same window, in a context of its own.
    SDL_Renderer* sdl = SDL_CreateRenderer(surface->window(), -1, SDL_RENDERER_ACCELERATED);
    if (sdl == nullptr) {
        std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl, &info);
    SDL_Texture* sheet =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSheetSide, kSheetSide);
    SDL_UpdateTexture(sheet, nullptr, pixels.data(), kSheetSide * 4);
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);

    std::printf("sprites: %dx%d, %d frames after %d of warm-up, engine vs SDL2 renderer \"%s\"\n", kWidth, kHeight,
        options.frames, options.warmup, info.name);
    for (const int count : options.counts) {
        const BenchFrame engineFrame = engineProgram(surface.get(), &clock, count);
        const BenchFrame peerFrame = peerProgram(sdl, sheet, count);
        // The new scene starts at the Director's next frame, which steps no time.
        engineFrame();
        const std::pair<double, double> ms = timeInterleaved(engineFrame, peerFrame, options);
        // Every frame draws the same: the last one's count stands for all.
        const uint64_t callsPerFrame = director->getRenderer()->getDrawnBatches();
        std::printf("N=%-6d engine %8.3f ms/frame  sdl2 %8.3f ms/frame  ratio engine/sdl2 %.3f  "
                    "engine draw calls/frame %llu\n",
            count, ms.first, ms.second, ms.first / ms.second, static_cast<unsigned long long>(callsPerFrame));
        std::fflush(stdout);
    }

    SDL_DestroyTexture(sheet);
    SDL_DestroyRenderer(sdl);
    surface->makeCurrent();
    director->end();
    director->mainLoop();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return 0;
}
