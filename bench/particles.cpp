// Cost of one particle update (emission, movement, colour and size, and the quads of
// every live particle) for full pools of N particles in the gravity and the radius mode,
// hidden (the update alone) and shown (with the vertex-buffer upload that follows it,
// finished with glFinish), on a headless GL context (run with EGL_PLATFORM=surfaceless).
// After a warm-up that fills the pool, prints microseconds per update for each N and
// mode, both ways, and nanoseconds per live particle of the hidden update.
//
//   bench_particles [--frames F] [--warmup W] [--counts 1000,5000,16383]

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchOptions.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "hostkit/GLSurface.h"
#include "hostkit/HeapSettings.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

// A pool that stays full: particles live 1 s, emitted at the rate that replaces them.
engine::ParticleSystemQuad* makeSystem(int count, engine::ParticleSystem::Mode mode, bool shown)
{
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::createWithTotalParticles(count);
    system->setVisible(shown);
    system->setEmitterMode(mode);
    system->setDuration(engine::ParticleSystem::DURATION_INFINITY);
    system->setLife(1.0f);
    system->setLifeVar(0.2f);
    system->setEmissionRate(static_cast<float>(count));
    system->setAngleVar(180.0f);
    system->setSpeed(80.0f);
    system->setSpeedVar(20.0f);
    system->setRadialAccel(-10.0f);
    system->setTangentialAccel(15.0f);
    system->setGravity(engine::Vec2(0.0f, -30.0f));
    system->setStartRadius(120.0f);
    system->setEndRadius(10.0f);
    system->setRotatePerSecond(90.0f);
    system->setStartSize(16.0f);
    system->setEndSize(4.0f);
    system->setStartSpin(0.0f);
    system->setEndSpin(180.0f);
    system->setStartColor(engine::Color4F(1.0f, 0.8f, 0.3f, 1.0f));
    system->setEndColor(engine::Color4F(1.0f, 0.2f, 0.0f, 0.0f));
    system->setOpacityModifyRGB(true);
    return system;
}

// Microseconds of a run of updates, all GL work finished.
double timedRun(engine::ParticleSystemQuad* system, int frames)
{
    glFinish();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        system->update(kStep);
    }
    glFinish();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Microseconds per update of each system; the two alternate in runs of ten updates so
// that the load of a shared machine falls on both alike.
std::pair<double, double> microsecondsPerUpdate(engine::ParticleSystemQuad* hidden, engine::ParticleSystemQuad* shown,
    const BenchOptions& options)
{
    timedRun(hidden, options.warmup);
    timedRun(shown, options.warmup);
    double spentHidden = 0.0;
    double spentShown = 0.0;
    for (int done = 0; done < options.frames; done += 10) {
        spentHidden += timedRun(hidden, 10);
        spentShown += timedRun(shown, 10);
    }
    const int frames = (options.frames + 9) / 10 * 10;
    return {spentHidden / frames, spentShown / frames};
}

} // namespace

int main(int argc, char** argv)
{
    hostkit::applyHeapSettings();
    const BenchOptions options = parseBenchOptions(argc, argv, BenchOptions{1200, 120, {1000, 5000, 16383}});
    const std::unique_ptr<hostkit::GLSurface> surface = hostkit::createHeadlessSurface(hostkit::GLSurfaceConfig());
    if (surface == nullptr || !surface->makeCurrent()) {
        std::fprintf(stderr, "no headless OpenGL ES 2 context (set EGL_PLATFORM=surfaceless)\n");
        return 1;
    }
    engine::Director::getInstance();
    std::printf("%8s %8s %8s %12s %12s %12s\n", "N", "mode", "live", "us hidden", "us shown", "ns/particle");
    for (const int count : options.counts) {
        for (const auto mode : {engine::ParticleSystem::Mode::GRAVITY, engine::ParticleSystem::Mode::RADIUS}) {
            engine::ParticleSystemQuad* hidden = makeSystem(count, mode, false);
            engine::ParticleSystemQuad* shown = makeSystem(count, mode, true);
            const auto [usHidden, usShown] = microsecondsPerUpdate(hidden, shown, options);
            const int live = hidden->getParticleCount();
            std::printf("%8d %8s %8d %12.1f %12.1f %12.1f\n", count,
                mode == engine::ParticleSystem::Mode::GRAVITY ? "gravity" : "radius", live, usHidden, usShown,
                live > 0 ? usHidden * 1000.0 / live : 0.0);
            engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
        }
    }
    engine::Director::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
