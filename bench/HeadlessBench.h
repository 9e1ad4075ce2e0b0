#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/render/Texture2D.h"
#include "hostkit/PngWriter.h"
#include "hostkit/GLSurface.h"

namespace bench {

// Exactly one animation interval per frame, as in a headless run.
class StepClock : public engine::Clock {
public:
    bool now(engine::TimeValue& out) override
    {
        out.seconds = _micros / 1000000;
        out.microseconds = _micros % 1000000;
        return true;
    }
    void advance() { _micros += 16667; }

private:
    int64_t _micros = 1000LL * 1000000LL;
};

// The Director drawing into the surface's context at its size (the design size too),
// with the 2D projection, no statistics and RGBA8888 textures, timed by the clock.
inline engine::Director* startDirector(hostkit::GLSurface* surface, StepClock* clock, int width, int height)
{
    engine::Director* director = engine::Director::getInstance();
    director->setClock(clock);
    auto view = engine::EngEAGLView::viewBorrowingSurface(surface, engine::EngEAGLView::kEAGLColorFormatRGBA8,
        GL_DEPTH24_STENCIL8_OES);
    director->setOpenGLView(engine::GLView::createWithEAGLView(std::move(view)));
    director->getOpenGLView()->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
        engine::ResolutionPolicy::EXACT_FIT);
    director->setProjection(engine::Director::Projection::_2D);
    director->setDisplayStats(false);
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
    return director;
}

// The engine's headless surface at the given size; null (and a line) without one.
inline std::unique_ptr<hostkit::GLSurface> headlessSurface(int width, int height)
{
    hostkit::GLSurfaceConfig config;
    config.width = width;
    config.height = height;
    std::unique_ptr<hostkit::GLSurface> surface = hostkit::createHeadlessSurface(config);
    if (!surface) {
        std::fprintf(stderr, "no headless GLES2 context\n");
    }
    return surface;
}

// A new temporary folder holding "<name>.png" (square RGBA rows, top first) and
// "<name>.plist"; empty when it cannot be written.
inline std::string writeSheet(const std::string& name, int side, const std::vector<uint8_t>& pixels,
    const std::string& plist)
{
    std::string dir = (std::filesystem::temp_directory_path() / ("bench-" + name + "-XXXXXX")).string();
    if (mkdtemp(dir.data()) == nullptr || !hostkit::writePng(dir + "/" + name + ".png", side, side, pixels)) {
        return std::string();
    }
    std::FILE* out = std::fopen((dir + "/" + name + ".plist").c_str(), "wb");
    if (out == nullptr) {
        return std::string();
    }
    std::fwrite(plist.data(), 1, plist.size(), out);
    std::fclose(out);
    return dir;
}

} // namespace bench
