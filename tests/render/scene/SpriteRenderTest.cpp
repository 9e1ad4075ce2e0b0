/*
 * Sets up and tears down what sprite tests need to draw through GL and look at the result. SetUp
 * gives a test its own temporary folder as resource root, rebuilt singletons, and a renderer that
 * the engine reaches through a hook and a file-level pointer. TearDown undoes this in an order
 * that lets pooled objects go while the renderer still exists. In between, a test writes files
 * into the folder, draws a node tree, then reads pixels or searches the captured log lines. The
 * free functions build small RGBA images and compare colours.
 */
#include "tests/render/scene/SpriteRenderTest.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Configuration.h"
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

namespace spritetest {

namespace {

// The renderer hook is a lambda without captures, so it reads the renderer from here. Null outside
// a test, and also in SetUp between setting the hooks and the end of initGLView.
engine::Renderer* s_renderer = nullptr;

std::vector<std::string>& logLines()
{
    // Built on first use, and reachable from the log sink, which captures nothing and so cannot
    // hold a fixture pointer.
    static std::vector<std::string> lines;
    return lines;
}

void resetCaches()
{
    // These singletons outlive a test. Without the reset, textures, frames and paths from a folder
    // that has since been deleted could answer the next test's lookups.
    engine::SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

} // namespace

void SpriteRenderTest::SetUp()
{
    GLTest::SetUp();
    // mkdtemp overwrites the six X characters in place, so it needs a writable string; afterwards
    // the pattern holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "sprites-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    hostkit::Bundle::setResourceRoot(_dir);
    resetCaches();
    // The default format is shared by the whole process, so it is kept here and put back in
    // TearDown.
    _previousFormat = static_cast<int>(engine::Texture2D::getDefaultAlphaPixelFormat());
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);

    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setWinSize(engine::Size(850.0f, 510.0f));
    engine::RenderContext::Hooks hooks;
    hooks.renderer = [] { return s_renderer; };
    engine::RenderContext::setHooks(hooks);

    engine::Configuration::getInstance()->gatherGPUInfo();
    engine::GL::invalidateStateCache();
    renderer = std::make_unique<engine::Renderer>();
    renderer->initGLView();
    s_renderer = renderer.get();
    // Invalidating the state cache resets the matrix stacks: project afterwards.
    director->setProjection(engine::Director::Projection::_2D);

    // The list survives from test to test. Clearing it before the sink is installed means logged()
    // answers for the current test alone.
    logLines().clear();
    engine::setLogSink([](const char* line) { logLines().emplace_back(line); });
}

void SpriteRenderTest::TearDown()
{
    engine::setLogSink(nullptr);
    drainPool();
    resetCaches();
    engine::Director::destroyInstance();
    // Catches anything autoreleased while the caches and the director were going. It has to run
    // before the renderer is reset, since such objects may still refer to it.
    drainPool();
    renderer.reset();
    s_renderer = nullptr;
    engine::RenderContext::setHooks(engine::RenderContext::Hooks());
    engine::GL::invalidateStateCache();
    engine::Texture2D::setDefaultAlphaPixelFormat(static_cast<engine::Texture2D::PixelFormat>(_previousFormat));
    hostkit::Bundle::setResourceRoot("");
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(_dir, error);
}

void SpriteRenderTest::writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const
{
    const std::filesystem::path path = std::filesystem::path(_dir) / name;
    std::filesystem::create_directories(path.parent_path());
    // A fatal assertion in a helper returns from the helper only; the calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(hostkit::writePng(path.string(), width, height, rgba)) << name;
}

void SpriteRenderTest::writeText(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = std::filesystem::path(_dir) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void SpriteRenderTest::clear(uint8_t r, uint8_t g, uint8_t b)
{
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SpriteRenderTest::renderFrame(engine::Node* root)
{
    // The dirty flag makes the nodes work out their transforms afresh from the identity matrix.
    // The visit queues drawing; nothing reaches the framebuffer until render().
    root->visit(renderer.get(), engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
}

std::array<uint8_t, 4> SpriteRenderTest::pixelAtGL(int x, int y) const
{
    // GL counts rows from the bottom and pixelAt from the top: on a surface 510 high, y = 0 reads
    // row 509.
    return pixelAt(x, surface()->height() - 1 - y);
}

void SpriteRenderTest::drainPool()
{
    // Objects held by the pool alone die here, so a test must not use raw pointers to them
    // afterwards.
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

bool SpriteRenderTest::logged(const std::string& text)
{
    for (const std::string& line : logLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance)
{
    const int expected[3] = {r, g, b};
    // Alpha is not compared. The tolerance is inclusive and per channel: 100 with tolerance 2
    // accepts 98 to 102.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                                 << int(pixel[2]) << ") is not within " << tolerance << " of (" << r
                                                 << ", " << g << ", " << b << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> quadrantImage(int width, int height)
{
    const uint8_t colours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division picks the half. In a 4 x 4 image, x = 3, y = 2 gives row 1, column
            // 1, hence entry 3, yellow. With an odd size the middle row or column goes to the
            // first half.
            const uint8_t* c = colours[(y * 2 / height) * 2 + x * 2 / width];
            rgba.insert(rgba.end(), c, c + 4);
        }
    }
    return rgba;
}

std::vector<uint8_t> turnedClockwise(const std::vector<uint8_t>& rgba, int width, int height)
{
    // The turned image is height wide and width high; its row r, column c is the
    // source's row (height - 1 - c), column r.
    std::vector<uint8_t> turned(rgba.size());
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < height; ++c) {
            // For a 3 x 2 source, r = 0 and c = 0 read pixel (2 - 1) * 3 + 0 = 3, so the
            // bottom-left pixel becomes the top-left one.
            const size_t from = (static_cast<size_t>(height - 1 - c) * width + r) * 4;
            const size_t to = (static_cast<size_t>(r) * height + c) * 4;
            std::copy(rgba.begin() + from, rgba.begin() + from + 4, turned.begin() + to);
        }
    }
    return turned;
}

void blit(std::vector<uint8_t>& target, int targetWidth, const std::vector<uint8_t>& source, int width, int height,
    int x, int y)
{
    // Nothing is clipped: the target must already be large enough for the source at (x, y). In a
    // target 10 wide, x = 2 and y = 1 put the first row at byte (1 * 10 + 2) * 4 = 48. Alpha is
    // copied, not blended.
    for (int row = 0; row < height; ++row) {
        const size_t from = static_cast<size_t>(row) * width * 4;
        const size_t to = (static_cast<size_t>(y + row) * targetWidth + x) * 4;
        std::copy(source.begin() + from, source.begin() + from + width * 4, target.begin() + to);
    }
}

} // namespace spritetest
