/*
 * Draws simple shapes through ImmediateDraw and checks pixels, draw counters and program
 * references. The drawing runs inside a custom command while the renderer executes its queue, and
 * the results are read back afterwards. ImmediateDraw keeps its shader program between calls, so
 * the fixture releases it after each test, before the base fixture is torn down.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/render/CustomCommand.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/ImmediateDraw.h"
#include "tests/render/render/RenderTestSupport.h"

namespace {

namespace ImmediateDraw = engine::ImmediateDraw;
using engine::Color4F;
using engine::Vec2;

constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kGreen{0, 255, 0, 255};

class ImmediateDrawTest : public rendertest::RendererTest {
protected:
    void TearDown() override
    {
        // Gives up the program reference while the shared fixture still stands; the next drawing
        // call fetches the program again.
        ImmediateDraw::free();
        RendererTest::TearDown();
    }

    // Runs the drawing inside a custom command, as the engine's users do.
    template <class Draw>
    void renderWith(Draw draw)
    {
        // The command lives only in this function, and the renderer is handed its address. Because
        // render() runs before the return, the drawing may capture the caller's locals by
        // reference.
        engine::CustomCommand command;
        command.func = draw;
        renderer->addCommand(&command);
        renderer->render();
    }
};

TEST_F(ImmediateDrawTest, SolidRectFillsItsCornersAndCountsOneDraw)
{
    clear();
    renderWith([] { ImmediateDraw::drawSolidRect(Vec2(100.0f, 50.0f), Vec2(300.0f, 150.0f), Color4F::RED); });
    EXPECT_EQ(pixelAtGL(200, 100), kRed);
    // The two corner probes lie one pixel inside opposite corners, so a rectangle that is shifted
    // or too small is noticed.
    EXPECT_EQ(pixelAtGL(101, 51), kRed);
    EXPECT_EQ(pixelAtGL(299, 149), kRed);
    EXPECT_EQ(pixelAtGL(310, 100), rendertest::kBlue);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 4u);
}

TEST_F(ImmediateDrawTest, ModelViewOfTheContextPlacesTheShape)
{
    engine::Mat4 moved;
    moved.translate(400.0f, 0.0f, 0.0f);
    // The matrix is not passed to the drawing call but taken from the Director's stack: the
    // rectangle from 0 to 10 in x lands at 400 to 410.
    setModelView(moved);
    clear();
    renderWith([] { ImmediateDraw::drawSolidRect(Vec2(0.0f, 0.0f), Vec2(10.0f, 20.0f), Color4F::GREEN); });
    EXPECT_EQ(pixelAtGL(405, 10), kGreen);
    EXPECT_EQ(pixelAtGL(5, 10), rendertest::kBlue);
}

TEST_F(ImmediateDrawTest, OutlinesAreWhiteStripsOrLoops)
{
    // A right angle: the closing edge runs along the diagonal from (300, 300) to (100, 100).
    const Vec2 corner[] = {Vec2(100.5f, 100.5f), Vec2(300.5f, 100.5f), Vec2(300.5f, 300.5f)};
    clear();
    // The half-unit coordinates run the lines through pixel centres: pixel (200, 200) has its
    // centre at (200.5, 200.5), exactly on the diagonal, so only the closed outline colours it.
    renderWith([&corner] { ImmediateDraw::drawPoly(corner, 3, false); });
    EXPECT_EQ(pixelAtGL(200, 100), rendertest::kWhite);
    EXPECT_EQ(pixelAtGL(200, 200), rendertest::kBlue);
    EXPECT_EQ(renderer->getDrawnVertices(), 3u);

    clear();
    renderWith([&corner] { ImmediateDraw::drawPoly(corner, 3, true); });
    EXPECT_EQ(pixelAtGL(200, 200), rendertest::kWhite);
}

TEST_F(ImmediateDrawTest, TheSameColourIsSentOnce)
{
    engine::GLProgram* shader = engine::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    const GLint location = shader->getUniformLocation("u_color");
    clear();
    renderWith([&] {
        ImmediateDraw::drawSolidRect(Vec2(0.0f, 0.0f), Vec2(50.0f, 50.0f), Color4F::RED);
        // Behind the program's value cache: an unchanged colour does not overwrite it.
        glUniform4f(location, 0.0f, 1.0f, 0.0f, 1.0f);
        // The value cache still holds red from the first rectangle, so no uniform is sent and this
        // one comes out in the green set by hand. The raw call reaches the right program because
        // the first drawing left it current.
        ImmediateDraw::drawSolidRect(Vec2(100.0f, 0.0f), Vec2(150.0f, 50.0f), Color4F::RED);
    });
    EXPECT_EQ(pixelAtGL(25, 25), kRed);
    EXPECT_EQ(pixelAtGL(125, 25), kGreen);
}

TEST_F(ImmediateDrawTest, FreeLetsTheProgramGoAndTheNextCallFetchesItAgain)
{
    engine::GLProgram* shader = engine::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    // The count is compared with this starting value, as the program cache and others may hold
    // references of their own.
    const unsigned int references = shader->getReferenceCount();
    ImmediateDraw::lazyInit();
    EXPECT_EQ(shader->getReferenceCount(), references + 1);
    ImmediateDraw::free();
    EXPECT_EQ(shader->getReferenceCount(), references);

    // With a rebuilt program cache the drawing uses the new program.
    engine::GLProgramCache::destroyInstance();
    clear();
    renderWith([] { ImmediateDraw::drawSolidRect(Vec2(0.0f, 0.0f), Vec2(50.0f, 50.0f), Color4F::RED); });
    EXPECT_EQ(pixelAtGL(25, 25), kRed);
}

TEST_F(ImmediateDrawTest, NothingToDrawIsNotCounted)
{
    renderWith([] {
        // Covers both empty inputs: a null pointer with a positive count, and a valid pointer with
        // a count of zero. The custom command itself adds nothing to the batch counter.
        ImmediateDraw::drawSolidPoly(nullptr, 3, Color4F::RED);
        const Vec2 one[] = {Vec2()};
        ImmediateDraw::drawSolidPoly(one, 0, Color4F::RED);
    });
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
}

} // namespace
