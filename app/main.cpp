#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Log.h"
#include "hostkit/Bundle.h"
#include "hostkit/CommandLine.h"
#include "hostkit/Folders.h"
#include "hostkit/GLSurface.h"
#include "hostkit/PngWriter.h"

namespace {

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void saveScreenshot(const hostkit::GLSurface& surface, const std::string& path)
{
    if (hostkit::writePng(path, surface.width(), surface.height(), surface.readPixels())) {
        std::printf("screenshot: %s\n", path.c_str());
        std::fflush(stdout);
    }
}

// Runs the frames of the loop below; the application starts it once it has launched.
class LoopFrameDriver : public engine::FrameDriver {
public:
    void startMainLoop() override { _running = true; }
    // Frames are paced by the surface: the display's refresh, or one step per frame
    // when headless.
    void setAnimationInterval(double) override {}
    bool isRunning() const { return _running; }

private:
    bool _running = false;
};

} // namespace

int main(int argc, char** argv)
{
    hostkit::CommandLine options;
    std::string error;
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "savlen: %s\n%s", error.c_str(), hostkit::CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", hostkit::CommandLine::usage());
        return 0;
    }
    hostkit::Bundle::setResourceRoot(options.resources);
    hostkit::Folders::setDataDir(options.dataDir);

    hostkit::GLSurfaceConfig config;
    const bool headless = options.headless || !hasDisplay();
    std::unique_ptr<hostkit::GLSurface> surface
        = headless ? hostkit::createHeadlessSurface(config) : hostkit::createWindowSurface(config);
    if (!surface) {
        engine::log("savlen: no OpenGL ES 2 surface, cannot start");
        return 1;
    }

    LoopFrameDriver driver;
    engine::Application* application = engine::Application::getInstance();
    if (application == nullptr) {
        driver.startMainLoop(); // nothing to launch: frames run at once
    } else {
        application->setFrameDriver(&driver);
        if (application->run() != 0) {
            engine::log("savlen: the application did not launch");
            application->setFrameDriver(nullptr);
            return 1;
        }
    }

    for (int frame = 0; driver.isRunning() && (options.frames < 0 || frame < options.frames); ++frame) {
        if (!surface->processEvents()) {
            break;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer());
        glViewport(0, 0, surface->width(), surface->height());
        glClearColor(0.93f, 0.55f, 0.20f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (frame == options.screenshotFrame) {
            saveScreenshot(*surface, options.screenshotPath);
        }
        surface->present();
    }
    return 0;
}
