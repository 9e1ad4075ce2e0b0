#include "tests/support/GLTest.h"

#include <GLES2/gl2.h>

#include <filesystem>
#include <memory>

#include "hostkit/PngWriter.h"

namespace testsupport {

hostkit::GLSurface* headlessSurface()
{
    // Kept until the process ends: tearing EGL down at exit unloads the driver, and
    // the leak checker could then no longer tell the driver's allocations apart.
    static hostkit::GLSurface* surface = hostkit::createHeadlessSurface(hostkit::GLSurfaceConfig()).release();
    return surface;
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

std::string GLTest::screenshot(const std::string& name) const
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    hostkit::writePng(path, surface()->width(), surface()->height(), surface()->readPixels());
    return path;
}

} // namespace testsupport
