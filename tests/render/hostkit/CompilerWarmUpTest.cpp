#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "hostkit/CompilerWarmUp.h"
#include "tests/support/GLTest.h"

namespace {

class CompilerWarmUpTest : public testsupport::GLTest {};

bool compiles(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    glDeleteShader(shader);
    return compiled == GL_TRUE;
}

// The warm-up runs beside the caller in a context of its own: the caller's context stays
// current and compiles and draws as before, whether the warm-up is done or still running
// when it ends.
TEST_F(CompilerWarmUpTest, RunsInAContextOfItsOwnAndLeavesTheCallersAlone)
{
    const EGLContext mine = eglGetCurrentContext();
    ASSERT_NE(mine, EGL_NO_CONTEXT);
    for (const bool waitForIt : {false, true}) {
        auto warmUp = std::make_unique<hostkit::CompilerWarmUp>();
        EXPECT_TRUE(warmUp->started());
        EXPECT_TRUE(compiles(GL_FRAGMENT_SHADER, "precision mediump float;\nvoid main() { gl_FragColor = vec4(0.5); }\n"));
        if (waitForIt) {
            warmUp.reset();
        }
        EXPECT_EQ(eglGetCurrentContext(), mine);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(pixelAt(5, 5), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CompilerWarmUpTest, WithoutACurrentContextNothingStarts)
{
    bool started = true;
    std::thread([&started] { started = hostkit::CompilerWarmUp().started(); }).join();
    EXPECT_FALSE(started);
}

} // namespace
