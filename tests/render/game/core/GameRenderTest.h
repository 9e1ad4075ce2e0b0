#pragma once

#include <string>

#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"
#include "engine/scene/Scene.h"
#include "tests/support/SpriteRenderTest.h"

namespace gametest {

// Headless GL over the game's bundle with the shared armature files loaded ("dqita",
// "dbaoxiang"), a running scene, and time moved by hand.
class GameRenderTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the Scheduler (actions and armatures) on by n steps of dt.
    void advance(float dt, int steps = 1);
    // One touch phase at a point in design coordinates (origin bottom-left).
    void touch(engine::EventTouch::Phase phase, float x, float y);
    // Draws the running scene over a plain background into the headless surface.
    void draw(uint8_t r = 255, uint8_t g = 255, uint8_t b = 255);

    engine::Scene* scene = nullptr;

private:
    engine::Touch* _touch = nullptr;
};

} // namespace gametest
