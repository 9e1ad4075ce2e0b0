#include "tests/render/widgets/WidgetRenderTest.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Configuration.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"

namespace widgetrender {

namespace {

engine::Renderer* s_renderer = nullptr;

std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void resetCaches()
{
    engine::SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

} // namespace

void WidgetRenderTest::SetUp()
{
    GLTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "widgets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    hostkit::Bundle::setResourceRoot(_dir);
    resetCaches();
    _previousFormat = static_cast<int>(engine::Texture2D::getDefaultAlphaPixelFormat());
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);

    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setWinSize(engine::Size(850.0f, 510.0f));
    director->getEventDispatcher()->setEnabled(true);
    engine::RenderContext::Hooks hooks;
    hooks.renderer = [] { return s_renderer; };
    engine::RenderContext::setHooks(hooks);

    engine::Configuration::getInstance()->gatherGPUInfo();
    engine::GL::invalidateStateCache();
    renderer = std::make_unique<engine::Renderer>();
    renderer->initGLView();
    s_renderer = renderer.get();
    director->setProjection(engine::Director::Projection::_2D);

    scene = engine::Scene::create();
    director->runWithScene(scene);
    director->setNextScene();
    _touch = new engine::Touch();

    logLines().clear();
    engine::setLogSink([](const char* line) { logLines().emplace_back(line); });
}

void WidgetRenderTest::TearDown()
{
    engine::setLogSink(nullptr);
    _touch->release();
    drainPool();
    resetCaches();
    engine::Director::destroyInstance();
    drainPool();
    renderer.reset();
    s_renderer = nullptr;
    engine::RenderContext::setHooks(engine::RenderContext::Hooks());
    engine::GL::invalidateStateCache();
    engine::Texture2D::setDefaultAlphaPixelFormat(static_cast<engine::Texture2D::PixelFormat>(_previousFormat));
    hostkit::Bundle::setResourceRoot("");
    std::error_code error;
    std::filesystem::remove_all(_dir, error);
}

void WidgetRenderTest::writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const
{
    const std::filesystem::path path = std::filesystem::path(_dir) / name;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(hostkit::writePng(path.string(), width, height, rgba)) << name;
}

void WidgetRenderTest::writeText(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = std::filesystem::path(_dir) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void WidgetRenderTest::renderScene(uint8_t r, uint8_t g, uint8_t b)
{
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene->visit(renderer.get(), engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
}

std::array<uint8_t, 4> WidgetRenderTest::pixelAtGL(int x, int y) const
{
    return pixelAt(x, surface()->height() - 1 - y);
}

void WidgetRenderTest::saveFrame(const std::string& path) const
{
    const int width = surface()->width();
    const int height = surface()->height();
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rows(rgba.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy(rgba.begin() + (height - 1 - y) * stride, rgba.begin() + (height - y) * stride,
            rows.begin() + y * stride);
    }
    ASSERT_TRUE(hostkit::writePng(path, width, height, rows));
}

void WidgetRenderTest::drainPool()
{
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

bool WidgetRenderTest::logged(const std::string& text)
{
    for (const std::string& line : logLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void WidgetRenderTest::touch(engine::EventTouch::Phase phase, float x, float y)
{
    _touch->setTouchPoint(0, x, director->getWinSize().height - y);
    engine::EventTouch event;
    event.setPhase(phase);
    event.setTouches({_touch});
    director->getEventDispatcher()->dispatchEvent(&event);
}

void WidgetRenderTest::tap(float x, float y)
{
    touch(engine::EventTouch::Phase::BEGAN, x, y);
    touch(engine::EventTouch::Phase::ENDED, x, y);
}

::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance)
{
    const int expected[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                                 << int(pixel[2]) << ") is not within " << tolerance << " of (" << r
                                                 << ", " << g << ", " << b << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace widgetrender
