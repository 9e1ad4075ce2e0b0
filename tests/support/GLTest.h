#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "hostkit/GLSurface.h"

namespace testsupport {

// The process-wide headless OpenGL ES 2 surface (850 x 510), created on first use.
hostkit::GLSurface* headlessSurface();

// Base of tests that draw: the shared headless context is current and its frame
// buffer bound at the start of every test.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    hostkit::GLSurface* surface() const { return headlessSurface(); }
    // RGBA of one pixel, y counted from the top.
    std::array<uint8_t, 4> pixelAt(int x, int y) const;
};

} // namespace testsupport
