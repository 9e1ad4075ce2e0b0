/*
 * Draws into the 850 by 510 surface of the GLTest fixture and checks the pixels that come back,
 * along with the surface's depth and stencil, present observer and unseen-frame switch. Expected
 * values are read either from GL state or through pixelAt and readPixels, so both drawing and
 * read-back must work for a test to pass. Tests that change scissor, stencil or observer put them
 * back before they end. The last two cases cover the PNG writer, one of them fed with pixels read
 * from the surface.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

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
    // The last column and row of the 850 by 510 surface. Green 0.5 is 127.5 in eight bits and may
    // round either way, hence the tolerance of 1.
    const auto pixel = pixelAt(849, 509);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Depth and stencil turn llvmpipe's fast 2D path off: they come only when asked for,
// cleared, and stay.
TEST_F(HeadlessSurfaceTest, DepthAndStencilComeOnFirstUseCleared)
{
    // Starts at -1 because a query that GL refuses leaves the value untouched; a start of 0 would
    // pass for "no depth bits".
    const auto bits = [](GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    };
    EXPECT_EQ(bits(GL_RED_BITS), 8);
    EXPECT_EQ(bits(GL_ALPHA_BITS), 8);
    EXPECT_EQ(bits(GL_DEPTH_BITS), 0);
    EXPECT_EQ(bits(GL_STENCIL_BITS), 0);

    // Whatever the drawing state, the new buffer is cleared whole and the state stays.
    glEnable(GL_SCISSOR_TEST);
    // Each setting here would spoil a plain clear: the scissor would limit it to one pixel, the
    // mask would leave the upper four stencil bits alone, and the clear value would write 3
    // instead of 0.
    glScissor(0, 0, 1, 1);
    glStencilMask(0x0f);
    glClearStencil(3);
    ASSERT_TRUE(surface()->requireDepthStencil());
    EXPECT_EQ(bits(GL_DEPTH_BITS), 24);
    EXPECT_EQ(bits(GL_STENCIL_BITS), 8);
    EXPECT_EQ(bits(GL_STENCIL_WRITEMASK), 0x0f);
    EXPECT_EQ(bits(GL_STENCIL_CLEAR_VALUE), 3);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(bits(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(surface()->framebuffer()));
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xff);
    glClearStencil(0);

    // Only pixels whose stencil is 0 take the colour: all of them.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clears colour alone, so the stencil test below sees what requireDepthStencil left in the
    // buffer.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    static const char* const kVertex = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    static const char* const kFragment =
        "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
    const auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    const GLfloat corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    // With no array buffer bound, the attribute pointer is an address in client memory, so corners
    // must stay alive until the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDisable(GL_STENCIL_TEST);
    // Two opposite corners: a clear held to the 1 by 1 scissor box would have left one of them
    // black.
    EXPECT_EQ(pixelAt(0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(849, 509), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // Asking again when the buffer is already there also reports success.
    EXPECT_TRUE(surface()->requireDepthStencil());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Frames stay in flight after present, yet what the present observer reads (a
// screenshot) is exactly the frame just drawn.
TEST_F(HeadlessSurfaceTest, PresentObserverReadsExactlyTheFrameItNames)
{
    std::vector<uint8_t> seen;
    surface()->setPresentObserver([&seen](const hostkit::GLSurface& shown) {
        const std::vector<uint8_t> pixels = shown.readPixels();
        // Byte 1 is the green of the first pixel, the channel that carries the frame number.
        seen.push_back(pixels[1]);
    });
    for (int frame = 0; frame < 8; ++frame) {
        // Green steps by 30 and ends at 7 * 30 = 210, so each frame has its own value that fits in
        // a byte and reads back exactly.
        glClearColor(0.0f, static_cast<float>(frame * 30) / 255.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        surface()->present();
    }
    // The observer refers to the local vector, so it is taken off before that goes out of scope.
    surface()->setPresentObserver(nullptr);
    ASSERT_EQ(seen.size(), 8u);
    for (size_t frame = 0; frame < seen.size(); ++frame) {
        EXPECT_EQ(seen[frame], frame * 30) << "frame " << frame;
    }
}

// Frames nobody sees fill no pixels; the next seen frame draws whole again.
TEST_F(HeadlessSurfaceTest, UnseenFramesFillNoPixels)
{
    const auto clearTo = [](float red, float green) {
        glClearColor(red, green, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // Black goes in while frames are still seen; if the red clear after it filled anything, the
    // read at the centre would show it.
    clearTo(0.0f, 0.0f);
    surface()->setFramesSeen(false);
    clearTo(1.0f, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // An empty box needs only one side to be 0. The starting values give -1 * -1 = 1, so a failed
    // query cannot pass.
    EXPECT_EQ(box[2] * box[3], 0);
    surface()->present();
    EXPECT_EQ(pixelAt(425, 255), (std::array<uint8_t, 4>{0, 0, 0, 255}));

    surface()->setFramesSeen(true);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    clearTo(0.0f, 1.0f);
    EXPECT_EQ(pixelAt(0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(849, 509), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessSurfaceTest, ReadPixelsIsTopRowFirstAndPngIsWritten)
{
    // Top half green, bottom half blue (scissor counts from the bottom).
    glEnable(GL_SCISSOR_TEST);
    // Rows 0 to 254 from the bottom; the second box starts at 255 and covers the other 255 rows,
    // 510 together.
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
    // The last pixel takes the final four bytes, so size - 2 is its blue channel.
    EXPECT_EQ(pixels[pixels.size() - 2], 255); // last row: blue

    const std::string path = ::testing::TempDir() + "headless.png";
    ASSERT_TRUE(hostkit::writePng(path, 850, 510, pixels));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG signature has one non-text byte before these three letters, hence the offset of 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    std::remove(path.c_str());
}

TEST(PngWriterTest, RefusesMismatchedSizes)
{
    // 2 by 2 RGBA pixels need 16 bytes, and 15 is one short. In the second call 0 * 2 * 4 matches
    // the empty vector, so the zero width itself has to be refused.
    EXPECT_FALSE(hostkit::writePng(::testing::TempDir() + "bad.png", 2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(hostkit::writePng(::testing::TempDir() + "bad.png", 0, 2, {}));
}

} // namespace
