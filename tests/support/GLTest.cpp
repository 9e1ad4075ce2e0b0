#include "tests/support/GLTest.h"

#include <GLES2/gl2.h>

#include <memory>

namespace testsupport {

namespace {

std::unique_ptr<hostkit::GLSurface>& sharedSurface()
{
    static std::unique_ptr<hostkit::GLSurface> surface;
    return surface;
}

// Ends GL after the last test, while the program still runs normally: the driver's
// rasterizer threads are joined before exit, so the leak checker's scan at exit never
// runs beside them.
class HeadlessGLEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::unique_ptr<hostkit::GLSurface>& surface = sharedSurface();
        if (surface == nullptr) {
            return;
        }
        if (surface->makeCurrent()) {
            glFinish();
        }
        surface.reset();
        hostkit::endHeadlessGL();
    }
};

// Registered while the program starts, before gtest_main runs the tests.
::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new HeadlessGLEnvironment());

} // namespace

hostkit::GLSurface* headlessSurface()
{
    std::unique_ptr<hostkit::GLSurface>& surface = sharedSurface();
    if (surface == nullptr) {
        surface = hostkit::createHeadlessSurface(hostkit::GLSurfaceConfig());
    }
    return surface.get();
}

void GLTest::SetUp()
{
    hostkit::GLSurface* gl = headlessSurface();
    ASSERT_NE(gl, nullptr) << "no headless OpenGL ES 2 context";
    ASSERT_TRUE(gl->makeCurrent());
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
    glViewport(0, 0, gl->width(), gl->height());
}

std::array<uint8_t, 4> GLTest::pixelAt(int x, int y) const
{
    std::array<uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, surface()->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace testsupport
