/*
 * Draws a test's frame with a newly made Director and judges the pixels read back from the
 * surface. SetUp() builds the Director through restartDirector(), the test clears and renders, and
 * currentFrame() fetches the result for screenshots, golden comparison and the picture saved on
 * failure. TearDown() takes that picture first, then dismantles the log, the Director and the
 * cached GL state. compareImages() and readPng() work on plain RGBA images and need no Director.
 */
#include "tests/support/RenderFixture.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Configuration.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "hostkit/PngWriter.h"

namespace testsupport {

namespace {

// "Suite.Test" of the running test, usable as a file name.
std::string currentTestName()
{
    // Null when no test is running. Parameterised tests carry slashes in both names: "All/Suite"
    // and "Draws/0" become "All_Suite.Draws_0", which no longer reads as nested folders.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? "unknown" : std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// The path written, or a note that it could not be. Saved opaque, as a window shows the
// frame: blending under masks leaves alpha below 255, which viewers show washed out.
std::string saveImage(const std::string& fileName, const RgbaImage& image)
{
    const std::string path = testOutputPath(fileName);
    std::vector<uint8_t> opaque = image.pixels;
    for (size_t alpha = 3; alpha < opaque.size(); alpha += 4) {
        opaque[alpha] = 255;
    }
    return hostkit::writePng(path, image.width, image.height, opaque) ? path : "(not saved: " + path + ")";
}

RgbaImage currentFrame(const hostkit::GLSurface* surface)
{
    return RgbaImage{surface->width(), surface->height(), surface->readPixels()};
}

} // namespace

void RenderFixture::SetUp()
{
    GLTest::SetUp();
    // A fatal assertion in the base SetUp() only returns from that function, so it has to be
    // checked here before the Director is built.
    if (HasFatalFailure()) {
        return;
    }
    restartDirector(true);
}

void RenderFixture::TearDown()
{
    // TearDown() also runs after a failed SetUp(), when there may be no surface to read.
    if (HasFailure() && surface() != nullptr) {
        std::printf("the last frame: %s\n", saveImage(currentTestName() + ".png", currentFrame(surface())).c_str());
    }
    _log.reset();
    // Drained once while the Director still exists, and again below for whatever its destruction
    // puts into the pool.
    drainPool();
    engine::Director::destroyInstance();
    drainPool();
    director = nullptr;
    renderer = nullptr;
    engine::GL::invalidateStateCache();
}

void RenderFixture::restartDirector(bool useVAO)
{
    drainPool();
    engine::Director::destroyInstance();
    drainPool();
    director = engine::Director::getInstance();
    director->setWinSize(engine::Size(850.0f, 510.0f));
    engine::Configuration* configuration = engine::Configuration::getInstance();
    configuration->gatherGPUInfo();
    if (!useVAO) {
        configuration->recordExtensions("");
    }
    engine::GL::invalidateStateCache();
    renderer = director->getRenderer();
    renderer->initGLView();
    // Invalidating the state cache resets the matrix stacks: project afterwards.
    director->setProjection(engine::Director::Projection::_2D);
    // After the Director: its console takes the log when it starts.
    _log.reset();
    // make_unique would build the new capture before the assignment frees the old one; the reset
    // above keeps the two from overlapping, as the collected lines are static and shared.
    _log = std::make_unique<LogCapture>();
}

void RenderFixture::clear(uint8_t r, uint8_t g, uint8_t b)
{
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClearStencil(0);
    glClearDepthf(1.0f);
    // glClear obeys the write masks, so a mask left closed by an earlier draw would keep old
    // stencil or depth values. Both masks stay open afterwards.
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderFixture::renderFrame(engine::Node* root)
{
    // Visiting only fills the renderer's queue; nothing is drawn until render(). The frame is not
    // cleared here, so call clear() first.
    root->visit(renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
}

std::array<uint8_t, 4> RenderFixture::pixelAtGL(int x, int y) const
{
    // Image rows count from the top: in a surface 510 high, y = 0 is row 509 and y = 509 is row 0.
    return pixelAt(x, surface()->height() - 1 - y);
}

std::string RenderFixture::screenshot(const std::string& fileName) const
{
    return saveImage(fileName, currentFrame(surface()));
}

void RenderFixture::drainPool()
{
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

void RenderFixture::expectMatchesGolden(const std::string& name, int tolerance)
{
    const RgbaImage frame = currentFrame(surface());
    const std::string goldenPath = std::string(TEST_GOLDEN_DIR) + "/" + name + ".png";
    // Checked before the golden is read, so that a golden that does not exist yet can be created.
    // Nothing is compared in this mode.
    if (rewritingGoldens()) {
        // Written with the frame's own alpha, not through saveImage(): compareImages() checks
        // alpha too, and a golden forced opaque would differ wherever the frame is not.
        EXPECT_TRUE(hostkit::writePng(goldenPath, frame.width, frame.height, frame.pixels)) << goldenPath;
        std::printf("golden image rewritten: %s\n", goldenPath.c_str());
        return;
    }
    RgbaImage golden;
    if (!readPng(goldenPath, golden)) {
        ADD_FAILURE() << "no golden image " << goldenPath << "; the frame is " << saveImage(name + ".actual.png", frame)
                      << " (SAVLEN_REWRITE_GOLDENS=1 makes the frames the goldens)";
        return;
    }
    const ImageDifference difference = compareImages(frame, golden, tolerance);
    if (!difference.sameSize) {
        ADD_FAILURE() << name << ": the frame is " << frame.width << " x " << frame.height << ", the golden "
                      << golden.width << " x " << golden.height;
        return;
    }
    if (difference.differingPixels > 0) {
        ADD_FAILURE() << name << ": " << difference.differingPixels << " pixels differ by more than " << tolerance
                      << " (up to " << difference.largestChannelDifference << ", the first at (" << difference.firstX
                      << ", " << difference.firstY << ") from the top left); the frame is "
                      << saveImage(name + ".actual.png", frame) << ", the differences "
                      << saveImage(name + ".difference.png", difference.map);
    }
}

::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance)
{
    const int expected[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]) << ") is not within "
                << tolerance << " of (" << r << ", " << g << ", " << b << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

ImageDifference compareImages(const RgbaImage& actual, const RgbaImage& golden, int tolerance)
{
    ImageDifference difference;
    // The byte count must fit the dimensions as well, since the loop below indexes both buffers by
    // it: 850 x 510 needs 1,734,000 bytes. On a mismatch the map stays empty.
    difference.sameSize = actual.width == golden.width && actual.height == golden.height
        && actual.pixels.size() == golden.pixels.size()
        && actual.pixels.size() == static_cast<size_t>(actual.width) * actual.height * 4;
    if (!difference.sameSize) {
        return difference;
    }
    difference.map = RgbaImage{actual.width, actual.height, std::vector<uint8_t>(actual.pixels.size())};
    for (size_t pixel = 0; pixel < actual.pixels.size() / 4; ++pixel) {
        int largest = 0;
        for (size_t channel = 0; channel < 4; ++channel) {
            const size_t at = pixel * 4 + channel;
            // The bytes are promoted to int before subtracting, so 3 - 5 gives -2 and counts as 2
            // instead of wrapping.
            largest = std::max(largest, std::abs(actual.pixels[at] - golden.pixels[at]));
        }
        uint8_t* mark = &difference.map.pixels[pixel * 4];
        if (largest <= tolerance) {
            for (size_t channel = 0; channel < 3; ++channel) {
                // A quarter of the golden is at most 63, so the dimmed picture cannot be mistaken
                // for the white marks: 200 becomes 50.
                mark[channel] = static_cast<uint8_t>(golden.pixels[pixel * 4 + channel] / 4);
            }
            mark[3] = 255;
            continue;
        }
        std::fill(mark, mark + 4, uint8_t{255});
        // Only the first differing pixel sets the position. At a width of 850, pixel 1710 lies at
        // x = 10, y = 2.
        if (difference.differingPixels++ == 0) {
            difference.firstX = static_cast<int>(pixel % static_cast<size_t>(actual.width));
            difference.firstY = static_cast<int>(pixel / static_cast<size_t>(actual.width));
        }
        difference.largestChannelDifference = std::max(difference.largestChannelDifference, largest);
    }
    return difference;
}

bool rewritingGoldens()
{
    const char* value = std::getenv("SAVLEN_REWRITE_GOLDENS");
    // Unset, empty and "0" mean no; any other text, even "false", means yes.
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

bool readPng(const std::string& path, RgbaImage& image)
{
    png_image png{};
    // libpng checks the version when reading begins, so it is set first. The output format is
    // chosen after the header is read and before the buffer is sized from it.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, top first. The caller's image is assigned only
    // after this succeeds.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image = RgbaImage{static_cast<int>(png.width), static_cast<int>(png.height), std::move(pixels)};
    return true;
}

std::string testOutputPath(const std::string& fileName)
{
    const std::filesystem::path folder(TEST_OUTPUT_DIR);
    std::error_code error;
    // The error_code overload does not throw. A folder that cannot be made shows up later, when
    // writing the file fails.
    std::filesystem::create_directories(folder, error);
    return (folder / fileName).string();
}

} // namespace testsupport
