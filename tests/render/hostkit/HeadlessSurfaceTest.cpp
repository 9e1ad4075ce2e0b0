#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "hostkit/PngWriter.h"
#include "tests/support/GLTest.h"

namespace {

class HeadlessSurfaceTest : public testsupport::GLTest {};

TEST_F(HeadlessSurfaceTest, ClearsToAColourAndReadsItBack)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixelAt(10, 10), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto pixel = pixelAt(849, 509);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessSurfaceTest, HasDepthAndStencilBits)
{
    GLint depth = 0;
    GLint stencil = 0;
    GLint red = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_RED_BITS, &red);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(red, 8);
}

TEST_F(HeadlessSurfaceTest, ReadPixelsIsTopRowFirstAndPngIsWritten)
{
    // Top half green, bottom half blue (scissor counts from the bottom).
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 850, 255);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 255, 850, 255);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::vector<uint8_t> pixels = surface()->readPixels();
    ASSERT_EQ(pixels.size(), 850u * 510u * 4u);
    EXPECT_EQ(pixels[1], 255);                 // first row: green
    EXPECT_EQ(pixels[pixels.size() - 2], 255); // last row: blue

    const std::string path = ::testing::TempDir() + "headless.png";
    ASSERT_TRUE(hostkit::writePng(path, 850, 510, pixels));
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    std::remove(path.c_str());
}

TEST(PngWriterTest, RefusesMismatchedSizes)
{
    EXPECT_FALSE(hostkit::writePng(::testing::TempDir() + "bad.png", 2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(hostkit::writePng(::testing::TempDir() + "bad.png", 0, 2, {}));
}

} // namespace
