#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Variant.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"

namespace particletest {

// An emitter that records what it hands to the drawing step.
class RecordingSystem : public engine::ParticleSystem {
public:
    struct Drawn {
        engine::Vec2 position;
        float size;
    };

    static RecordingSystem* create(int particles)
    {
        auto* system = new RecordingSystem();
        system->initWithTotalParticles(particles);
        system->autorelease();
        return system;
    }

    void updateQuadWithParticle(Particle* particle, const engine::Vec2& newPosition) override
    {
        drawn.push_back(Drawn{newPosition, particle->size});
    }
    void postStep() override { ++postSteps; }
    void update(float dt) override
    {
        drawn.clear();
        engine::ParticleSystem::update(dt);
    }

    std::vector<Drawn> drawn;
    int postSteps = 0;
};

// A Director per test and the log lines collected.
class ParticleTest : public testsupport::SceneFixture {
protected:
    // Captured after the Director is made, whose set-up installs a sink of its own.
    void SetUp() override
    {
        SceneFixture::SetUp();
        _logs.emplace();
    }
    void TearDown() override
    {
        _logs.reset();
        SceneFixture::TearDown();
    }

    static std::vector<std::string>& lines() { return testsupport::LogCapture::lines(); }
    bool logged(const std::string& text) const { return _logs->contains(text); }

    // A still, grey gravity emitter of the pool size and life, never ending.
    static engine::VariantMap gravityConfig(int maxParticles, float life)
    {
        engine::VariantMap config;
        config["maxParticles"] = maxParticles;
        config["particleLifespan"] = life;
        config["duration"] = -1.0f;
        config["emitterType"] = 0;
        config["blendFuncSource"] = 1;
        config["blendFuncDestination"] = 771;
        config["startParticleSize"] = 8.0f;
        config["finishParticleSize"] = 8.0f;
        config["startColorRed"] = config["startColorGreen"] = config["startColorBlue"] = 0.5f;
        config["startColorAlpha"] = 1.0f;
        return config;
    }

private:
    std::optional<testsupport::LogCapture> _logs;
};

} // namespace particletest
