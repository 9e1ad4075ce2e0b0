// Frames a headless run draws that no screenshot takes: the scene visits and issues
// every draw call, the surface fills no pixels. One run times the same scene (layers
// of window-sized colour and a field of sprites, alpha-blended) seen and unseen, frame
// by frame with glFinish, and reports both and their ratio.
//
//   bench_unseen_frames [--frames F] [--warmup W] [--counts LAYERS]

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/BenchOptions.h"
#include "bench/HeadlessBench.h"
#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "hostkit/GLSurface.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 510;
constexpr int kSprites = 400;

using Clock = std::chrono::steady_clock;

// A white 64 x 64 texture: each sprite fills its quad, blended.
engine::Texture2D* whiteTexture()
{
    static unsigned char pixels[64 * 64 * 4];
    for (unsigned char& p : pixels) {
        p = 255;
    }
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels, sizeof(pixels), engine::Texture2D::PixelFormat::RGBA8888, 64, 64,
        engine::Size(64.0f, 64.0f));
    texture->autorelease();
    return texture;
}

engine::Scene* busyScene(int layers)
{
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; i < layers; ++i) {
        scene->addChild(engine::LayerColor::create(engine::Color4B(40 * i % 255, 90, 160, 128)));
    }
    engine::Texture2D* texture = whiteTexture();
    for (int i = 0; i < kSprites; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setOpacity(160);
        sprite->setPosition(static_cast<float>(i * 37 % kWidth), static_cast<float>(i * 53 % kHeight));
        scene->addChild(sprite);
    }
    return scene;
}

double millisecondsPerFrame(engine::Director* director, bench::StepClock& clock, const BenchOptions& options)
{
    for (int frame = 0; frame < options.warmup; ++frame) {
        clock.advance();
        director->mainLoop();
    }
    glFinish();
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < options.frames; ++frame) {
        clock.advance();
        director->mainLoop();
        glFinish();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / options.frames;
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions defaults;
    defaults.frames = 300;
    defaults.warmup = 30;
    defaults.counts = {6};
    const BenchOptions options = parseBenchOptions(argc, argv, defaults);
    std::unique_ptr<hostkit::GLSurface> surface = bench::headlessSurface(kWidth, kHeight);
    if (!surface) {
        return 1;
    }
    bench::StepClock clock;
    engine::Director* director = bench::startDirector(surface.get(), &clock, kWidth, kHeight);
    const int layers = options.counts.empty() ? 6 : options.counts.front();
    director->runWithScene(busyScene(layers));
    surface->setFramesSeen(true);
    const double seen = millisecondsPerFrame(director, clock, options);
    surface->setFramesSeen(false);
    const double unseen = millisecondsPerFrame(director, clock, options);
    surface->setFramesSeen(true);
    std::printf("%d window-sized layers and %d sprites at %dx%d, %d frames after %d of warm-up\n", layers, kSprites,
        kWidth, kHeight, options.frames, options.warmup);
    std::printf("seen %8.3f ms per frame  unseen %8.3f ms per frame  unseen/seen %.3f\n", seen, unseen,
        seen > 0.0 ? unseen / seen : 0.0);
    director->end();
    director->mainLoop();
    return 0;
}
