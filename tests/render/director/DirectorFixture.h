#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Vec2.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "tests/support/GLTest.h"

namespace directortest {

// A clock the test moves by hand; it can also refuse to be read.
class FakeClock : public engine::Clock {
public:
    bool now(engine::TimeValue& out) override
    {
        if (broken) {
            return false;
        }
        out.seconds = micros / 1000000;
        out.microseconds = micros % 1000000;
        return true;
    }
    void advance(int64_t step) { micros += step; }

    int64_t micros = 1000LL * 1000000LL;
    bool broken = false;
};

// A fresh Director drawing into the shared headless surface through a GLView, with
// the design resolution 850 x 510 (exact fit) and the 2D projection.
class DirectorTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Director* director() const { return engine::Director::getInstance(); }
    engine::GLView* view() const { return director()->getOpenGLView(); }
    // A running scene whose one-by-one listener records GL locations per phase.
    void runSceneWithListener();

    // One display-link tick after `step` microseconds.
    void tick(int64_t step = 16667)
    {
        clock.advance(step);
        director()->mainLoop();
    }

    FakeClock clock;
    std::vector<engine::Vec2> began, moved, ended;
    std::vector<int> ids;
    int cancelled = 0;
};

} // namespace directortest
