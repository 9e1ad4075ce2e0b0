/*
 * Draws TextureAtlas quads into a row of three pixels and reads them back, then checks the quad
 * and index arrays by themselves. The drawing tests run once with vertex array objects and once
 * without; SetUp picks the path by recording an extension list before an atlas is initialised. The
 * Director is made anew for each drawing test, so the renderer's counts start from nothing. The
 * array tests need no texture and follow quads by a label kept in a vertex position.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/director/Director.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "tests/render/render/TextureTestSupport.h"

namespace {

using engine::Color4B;
using engine::TextureAtlas;
using engine::TexturedQuad;
using texturetest::Bytes;
using texturetest::RefPtr;

// A quad over the horizontal slice [x0, x1] of clip space, whole height, one colour.
TexturedQuad quadOver(float x0, float x1, Color4B colour)
{
    TexturedQuad quad;
    // The texture coordinates cover the whole texture; with the 1 x 1 white one they do not affect
    // the colour.
    quad.tl = {{x0, 1, 0}, colour, {0, 1}};
    quad.bl = {{x0, -1, 0}, colour, {0, 0}};
    quad.tr = {{x1, 1, 0}, colour, {1, 1}};
    quad.br = {{x1, -1, 0}, colour, {1, 0}};
    return quad;
}

// A marker quad for the array tests: its first position's x is the label.
TexturedQuad marked(float label)
{
    TexturedQuad quad;
    quad.tl.vertices.x = label;
    return quad;
}

// Lists the quads in use and leaves out the rest of the capacity. It goes through getQuads, which
// also marks the atlas as changed.
std::vector<float> labels(TextureAtlas& atlas)
{
    std::vector<float> result;
    const TexturedQuad* quads = atlas.getQuads();
    for (ssize_t i = 0; i < atlas.getTotalQuads(); ++i) {
        result.push_back(quads[i].tl.vertices.x);
    }
    return result;
}

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// Runs every drawing test with and without vertex array objects.
class TextureAtlasTest : public texturetest::TextureTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // The atlas counts its draws in the Director's renderer.
        engine::Director::destroyInstance();
        _renderer = engine::Director::getInstance()->getRenderer();

        const bool wantVAO = GetParam();
        // The skip ends SetUp early with _white still null, and TearDown runs all the same.
        if (wantVAO && !engine::GLExtensions::hasVertexArrayObjects()) {
            GTEST_SKIP() << "the GL offers no vertex array objects";
        }
        // The atlas chooses its buffer path from what Configuration reports, so the list must be
        // in place before initWithTexture. The assertion below confirms that the intended path is
        // the one tested.
        engine::Configuration::getInstance()->recordExtensions(
            wantVAO ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : "");
        ASSERT_EQ(engine::Configuration::getInstance()->supportsShareableVAO(), wantVAO);

        // White multiplied by a vertex colour gives that colour unchanged, so the pixels read back
        // equal the quads' colours.
        const Bytes white{255, 255, 255, 255};
        _white.reset(new engine::Texture2D());
        ASSERT_TRUE(
            _white->initWithData(white.data(), 4, engine::Texture2D::PixelFormat::RGBA8888, 1, 1, engine::Size::ZERO));
    }

    void TearDown() override
    {
        // The texture is released first, while the Director still exists.
        _white.reset();
        // Unbinds the vertex array a draw may have left, so that later buffer calls cannot alter
        // it.
        engine::GL::bindVAO(0);
        engine::Configuration::getInstance()->recordExtensions(nullptr);
        engine::Director::destroyInstance();
        // The renderer came from the Director destroyed above, so the pointer is stale.
        _renderer = nullptr;
        TextureTest::TearDown();
    }

    // Draws the atlas's quads over a 3 x 1 viewport and reads it back.
    Bytes drawAtlas(TextureAtlas& atlas, ssize_t count = -1, ssize_t start = 0)
    {
        // Three pixels wide, so each third of clip space lands on one pixel.
        glViewport(0, 0, 3, 1);
        // Clears to transparent black, the value expected of a pixel no quad covers.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
        program->use();
        // Follows use(), because GL sets uniforms on the current program.
        program->setUniformsForBuiltins();
        // Source times one plus destination times zero: the quad's colour replaces the pixel,
        // alpha included.
        engine::GL::blendFunc(GL_ONE, GL_ZERO);
        // A negative count stands for all quads in use and ignores start.
        if (count < 0) {
            atlas.drawQuads();
        } else {
            atlas.drawNumberOfQuads(count, start);
        }
        Bytes pixels(3 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 3, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Back to the whole surface, for drawing that does not set a viewport itself.
        glViewport(0, 0, surface()->width(), surface()->height());
        return pixels;
    }

    // An empty entry {} becomes four zero bytes, the clear colour, so expected rows can mark
    // uncovered pixels with it.
    static Bytes rgba(std::initializer_list<Color4B> colours)
    {
        Bytes bytes;
        for (const Color4B& c : colours) {
            bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
        }
        return bytes;
    }

    // Belongs to the Director and is not released here.
    engine::Renderer* _renderer = nullptr;
    RefPtr<engine::Texture2D> _white;
};

// Thirds of a 3-pixel row in clip space.
constexpr float kThird = 2.0f / 3.0f;

TEST_P(TextureAtlasTest, DrawsAllQuadsWithOneCallAndCountsIt)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(_white.get(), 3));
    EXPECT_EQ(atlas.usesVAO(), GetParam());
    // The slices run from -1 to -1/3, from -1/3 to 1/3 and from 1/3 to 1.
    const TexturedQuad quads[] = {quadOver(-1, -1 + kThird, kRed), quadOver(-1 + kThird, 1 - kThird, kGreen),
        quadOver(1 - kThird, 1, kBlue)};
    for (int i = 0; i < 3; ++i) {
        atlas.updateQuad(&quads[i], i);
    }
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, kGreen, kBlue}));
    // Three quads in one batch, each drawn as two triangles of three vertices: 3 * 6 = 18.
    EXPECT_EQ(_renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(_renderer->getDrawnVertices(), 18u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(TextureAtlasTest, NoQuadsInUseDrawNothingAndCountNothing)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(_white.get(), 2));
    // Twelve zero bytes: the three cleared pixels, untouched.
    EXPECT_EQ(drawAtlas(atlas), Bytes(12, 0));
    EXPECT_EQ(_renderer->getDrawnBatches(), 0u);
    EXPECT_EQ(_renderer->getDrawnVertices(), 0u);
}

TEST_P(TextureAtlasTest, UploadsOnlyWhenChanged)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(_white.get(), 1));
    const TexturedQuad red = quadOver(-1, 1, kRed);
    atlas.updateQuad(&red, 0);
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, kRed, kRed}));

    // Written through a pointer kept from before the draw: not marked, not uploaded.
    TexturedQuad* kept = atlas.getQuads();
    // Asking for the pointer marked the quads, so this draw uploads the red again and clears the
    // mark. Without it the green written next would be uploaded after all.
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, kRed, kRed}));
    *kept = quadOver(-1, 1, kGreen);
    // The array holds green by now, but GL still draws from its earlier copy.
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, kRed, kRed}));

    // Asking for the quads marks them, so the next draw uploads.
    atlas.getQuads();
    EXPECT_EQ(drawAtlas(atlas), rgba({kGreen, kGreen, kGreen}));
}

TEST_P(TextureAtlasTest, DrawingARangeKeepsTheOtherQuadsCurrent)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(_white.get(), 3));
    const TexturedQuad first = quadOver(-1, -1 + kThird, kRed);
    const TexturedQuad second = quadOver(-1 + kThird, 1 - kThird, kGreen);
    atlas.updateQuad(&first, 0);
    atlas.updateQuad(&second, 1);
    // Draws quad 0 but has to upload quad 1 as well: the upload clears the changed mark, so the
    // next call would otherwise find old data for quad 1.
    EXPECT_EQ(drawAtlas(atlas, 1, 0), rgba({kRed, {}, {}}));
    EXPECT_EQ(drawAtlas(atlas, 1, 1), rgba({{}, kGreen, {}}));
    // Two draws of one quad each, 2 * 6 vertices.
    EXPECT_EQ(_renderer->getDrawnVertices(), 12u);
}

TEST_P(TextureAtlasTest, ResizedAtlasDrawsItsNewQuads)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(_white.get(), 1));
    const TexturedQuad first = quadOver(-1, -1 + kThird, kRed);
    atlas.updateQuad(&first, 0);
    // This draw creates GL buffers for one quad, which the resized atlas must then outgrow.
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, {}, {}}));
    ASSERT_TRUE(atlas.resizeCapacity(3));
    const TexturedQuad third = quadOver(1 - kThird, 1, kBlue);
    // Writing index 2 with one quad in use raises the count to 3, so the unwritten quad 1 is drawn
    // too.
    atlas.updateQuad(&third, 2);
    // Quad 1 is zeroed: it covers nothing.
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, {}, kBlue}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(TextureAtlasTest, AnAtlasResizedBeforeItsFirstDrawDrawsEveryQuad)
{
    // Its GL buffers are made at the first draw, at the capacity it has then.
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(_white.get(), 1));
    const TexturedQuad first = quadOver(-1, -1 + kThird, kRed);
    atlas.updateQuad(&first, 0);
    ASSERT_TRUE(atlas.resizeCapacity(3));
    const TexturedQuad second = quadOver(-1 + kThird, 1 - kThird, kGreen);
    const TexturedQuad third = quadOver(1 - kThird, 1, kBlue);
    atlas.updateQuad(&second, 1);
    atlas.updateQuad(&third, 2);
    EXPECT_EQ(drawAtlas(atlas), rgba({kRed, kGreen, kBlue}));
    // One quad starting from the third, which also checks the offset into the index buffer.
    EXPECT_EQ(drawAtlas(atlas, 1, 2), rgba({{}, {}, kBlue}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(TextureAtlasTest, KeepsItsTextureReferenced)
{
    auto* atlas = new TextureAtlas();
    // The test compares with this count, since the fixture already holds a reference of its own.
    const unsigned int before = _white->getReferenceCount();
    ASSERT_TRUE(atlas->initWithTexture(_white.get(), 1));
    EXPECT_EQ(atlas->getTexture(), _white.get());
    EXPECT_EQ(_white->getReferenceCount(), before + 1);
    atlas->setTexture(_white.get());
    // Setting the texture it already has must leave the count as it was.
    EXPECT_EQ(_white->getReferenceCount(), before + 1);
    atlas->setTexture(nullptr);
    EXPECT_EQ(_white->getReferenceCount(), before);
    atlas->setTexture(_white.get());
    // Drops the atlas's one reference. Destroying the atlas releases the texture it holds.
    atlas->release();
    EXPECT_EQ(_white->getReferenceCount(), before);
}

// Passes false and true to each TEST_P above and names the runs after the buffer path.
INSTANTIATE_TEST_SUITE_P(BufferPaths, TextureAtlasTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithVAO" : "WithoutVAO"; });

// Array behaviour; the GL buffers exist but nothing is drawn.
class TextureAtlasQuadsTest : public testsupport::GLTest {};

TEST_F(TextureAtlasQuadsTest, IndicesFollowTheQuadPattern)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 2));
    const std::vector<GLushort> indices(atlas.getIndices(), atlas.getIndices() + 12);
    // Quad n owns vertices 4n to 4n + 3 and uses them as two triangles: 4n, 4n + 1, 4n + 2 and 4n
    // + 3, 4n + 2, 4n + 1. For n = 1 that is 4, 5, 6 and 7, 6, 5.
    EXPECT_EQ(indices, (std::vector<GLushort>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    EXPECT_EQ(atlas.getDescription(), "<TextureAtlas | totalQuads = 0>");
}

TEST_F(TextureAtlasQuadsTest, UpdateExtendsTheQuadsInUse)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 8));
    const TexturedQuad a = marked(1), b = marked(2), c = marked(3), z = marked(9);
    atlas.updateQuad(&a, 0);
    atlas.updateQuad(&b, 1);
    atlas.updateQuad(&c, 3); // a quad beyond the two in use, written earlier
    // Resets the count of quads in use but leaves the array alone, so label 3 stays at index 3.
    atlas.removeAllQuads();
    atlas.updateQuad(&a, 0);
    atlas.updateQuad(&b, 1);
    // Jumps from two quads in use to six. The gap shows what the array held: zeros at 2 and 4, the
    // old label 3 at index 3.
    atlas.updateQuad(&z, 5);
    EXPECT_EQ(atlas.getTotalQuads(), 6);
    EXPECT_EQ(labels(atlas), (std::vector<float>{1, 2, 0, 3, 0, 9}));
    // Index 2 is already in use, so the quad is overwritten and the count stays.
    atlas.updateQuad(&a, 2);
    EXPECT_EQ(atlas.getTotalQuads(), 6);
}

TEST_F(TextureAtlasQuadsTest, InsertAndRemoveShiftTheTail)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 4));
    const TexturedQuad a = marked(1), b = marked(2), x = marked(7);
    atlas.updateQuad(&a, 0);
    atlas.updateQuad(&b, 1);
    // Moves labels 1 and 2 up one place before writing 7 at the front.
    atlas.insertQuad(&x, 0);
    EXPECT_EQ(labels(atlas), (std::vector<float>{7, 1, 2}));
    atlas.removeQuadAtIndex(1);
    EXPECT_EQ(labels(atlas), (std::vector<float>{7, 2}));
    atlas.removeQuadAtIndex(1); // the last: nothing moves
    EXPECT_EQ(labels(atlas), (std::vector<float>{7}));
    // Removing the last quad lowers the count and leaves its data in the array.
    EXPECT_EQ(atlas.getQuads()[1].tl.vertices.x, 2.0f);
    // An index equal to the count is accepted and appends.
    atlas.insertQuad(&b, 1); // at the end
    EXPECT_EQ(labels(atlas), (std::vector<float>{7, 2}));
}

TEST_F(TextureAtlasQuadsTest, ResizeKeepsWhatFitsAndZeroesWhatIsNew)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 4));
    const TexturedQuad a = marked(1), b = marked(2), c = marked(3), d = marked(4);
    atlas.updateQuad(&a, 0);
    atlas.updateQuad(&b, 1);
    atlas.updateQuad(&c, 2);
    // Written beyond the three quads in use, so all four places hold data before the atlas
    // shrinks.
    atlas.getQuads()[3] = d;
    // The capacity falls below the three quads in use, so the count drops to 2 and labels 3 and 4
    // are lost.
    ASSERT_TRUE(atlas.resizeCapacity(2));
    EXPECT_EQ(atlas.getCapacity(), 2);
    EXPECT_EQ(labels(atlas), (std::vector<float>{1, 2}));
    ASSERT_TRUE(atlas.resizeCapacity(5));
    // Growing adds room, not quads in use.
    EXPECT_EQ(atlas.getTotalQuads(), 2);
    const TexturedQuad zero{};
    for (int i = 2; i < 5; ++i) {
        // Compares whole quads byte by byte, so neither old labels nor stray memory can remain in
        // the new places.
        EXPECT_EQ(std::memcmp(&atlas.getQuads()[i], &zero, sizeof(zero)), 0) << i;
    }
    // The indices of quad 4 begin at 4 * 6 = 24 and its vertices at 4 * 4 = 16.
    const std::vector<GLushort> last(atlas.getIndices() + 24, atlas.getIndices() + 30);
    EXPECT_EQ(last, (std::vector<GLushort>{16, 17, 18, 19, 18, 17}));
    // Asking for the present capacity counts as success; a negative one is refused and changes
    // nothing.
    EXPECT_TRUE(atlas.resizeCapacity(5));
    EXPECT_FALSE(atlas.resizeCapacity(-1));
    EXPECT_EQ(atlas.getCapacity(), 5);
}

TEST_F(TextureAtlasQuadsTest, CapacityStaysAddressableBySixteenBitIndices)
{
    TextureAtlas atlas;
    // 20000 quads would need 80000 vertices, more than the 65536 a 16-bit index can reach, so the
    // capacity is cut and the call still succeeds.
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 20000));
    EXPECT_EQ(atlas.getCapacity(), TextureAtlas::kMaxQuads);
    // Three from the end is the fourth index of the last quad, its highest vertex. A value of
    // 65535 means the limit uses the whole index range: 65536 / 4 = 16384 quads.
    EXPECT_EQ(atlas.getIndices()[TextureAtlas::kMaxQuads * 6 - 3], 65535);
    // Shrinks first, so that the next call really has to grow to the limit.
    ASSERT_TRUE(atlas.resizeCapacity(10));
    ASSERT_TRUE(atlas.resizeCapacity(1 << 20));
    EXPECT_EQ(atlas.getCapacity(), TextureAtlas::kMaxQuads);
}

TEST_F(TextureAtlasQuadsTest, IndicesOutsideTheAtlasAreRefused)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 2));
    const TexturedQuad a = marked(1), b = marked(2), x = marked(7);
    // With capacity 2 the valid indices are 0 and 1, so 2 is just past the end.
    atlas.updateQuad(&a, 2);
    atlas.updateQuad(&a, -1);
    EXPECT_EQ(atlas.getTotalQuads(), 0);
    atlas.removeQuadAtIndex(0);
    EXPECT_EQ(atlas.getTotalQuads(), 0);
    atlas.updateQuad(&a, 0);
    atlas.updateQuad(&b, 1);
    // Inserting into a full atlas is refused; it does not push out the last quad.
    atlas.insertQuad(&x, 0); // full
    EXPECT_EQ(labels(atlas), (std::vector<float>{1, 2}));
    // Would make three quads in use, so the count stays at the capacity.
    atlas.increaseTotalQuadsWith(1);
    EXPECT_EQ(atlas.getTotalQuads(), 2);
    atlas.removeAllQuads();
    // Exactly fills the capacity, which is allowed.
    atlas.increaseTotalQuadsWith(2);
    EXPECT_EQ(atlas.getTotalQuads(), 2);
    // Starting at 1, two quads would end at 3, beyond the capacity of 2.
    atlas.drawNumberOfQuads(2, 1); // past the capacity: refused, nothing read
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureAtlasQuadsTest, InitialisingTwiceIsRefused)
{
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 1));
    // A second init must not replace the arrays of the first; resizeCapacity is the way to change
    // the capacity.
    EXPECT_FALSE(atlas.initWithTexture(nullptr, 3));
    EXPECT_EQ(atlas.getCapacity(), 1);
}

} // namespace
