/*
 * Tests the renderer from queued commands to pixels. Quad commands are batched by material and
 * buffer size, custom commands run their function in between, and group commands draw a queue of
 * their own at their place. The renderer is handed command addresses, so commands and their quad
 * arrays stay alive until render() returns; the batch and vertex counters then describe that one
 * frame. The drawing tests read pixels and counters, while the ordering tests collect letters in a
 * string.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/CustomCommand.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Renderer.h"
#include "tests/render/render/RenderTestSupport.h"

namespace {

using engine::BlendFunc;
using engine::CustomCommand;
using engine::GLProgramState;
using engine::GroupCommand;
using engine::Mat4;
using engine::QuadCommand;
using engine::TexturedQuad;
using rendertest::kBlue;
using rendertest::kWhite;
using rendertest::makeQuad;

class RendererDrawTest : public rendertest::RendererTest {
protected:
    GLProgramState* noMVP() const
    {
        // Equal lookups yield states that give commands the same material ID, which merging
        // depends on. Quads for this program are already in their final place, as the model-view
        // is applied to them before they are sent.
        return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    }

    // count quads of size 4 x 4 laid out in rows from the bottom-left corner.
    static std::vector<TexturedQuad> quadGrid(int count)
    {
        std::vector<TexturedQuad> quads;
        for (int i = 0; i < count; ++i) {
            // A row holds 200 quads and the rows start over after 120, so the grid covers 800 x
            // 480 units and quad 24000 lies on quad 0 again. For example, i = 201 gives x = 4 and
            // y = 4.
            const float x = static_cast<float>((i % 200) * 4);
            const float y = static_cast<float>((i / 200) % 120 * 4);
            quads.push_back(makeQuad(x, y, x + 4.0f, y + 4.0f));
        }
        return quads;
    }
};

// The parameter says whether the renderer uses vertex array objects; the tests of this suite run
// once with each value and expect the same results.
class RendererVAOTest : public RendererDrawTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RendererVAOTest, DrawsATexturedQuadWhereItWasPut)
{
    // The restart comes before any texture, state or command is made, so that they belong to the
    // new Director's renderer.
    restartDirector(GetParam());
    ASSERT_EQ(renderer->usesVAO(), GetParam());
    rendertest::SolidTexture texture(2, 2, kWhite);
    const TexturedQuad quad = makeQuad(100.0f, 100.0f, 200.0f, 200.0f);

    QuadCommand command;
    command.init(0.0f, texture.name(), noMVP(), BlendFunc::PREMULTIPLIED_ALPHA, &quad, 1, Mat4::IDENTITY);
    clear();
    renderer->addCommand(&command);
    renderer->render();

    EXPECT_EQ(pixelAtGL(150, 150), kWhite);
    EXPECT_EQ(pixelAtGL(50, 50), kBlue);
    // Pixels 199 and 201 lie on either side of the edge at 200, so a quad that is off by a pixel
    // or two fails here.
    EXPECT_EQ(pixelAtGL(199, 199), kWhite);
    EXPECT_EQ(pixelAtGL(201, 150), kBlue);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // A quad counts as six vertices, the corners of its two triangles, not as the four that are
    // stored.
    EXPECT_EQ(renderer->getDrawnVertices(), 6u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererVAOTest, ModelViewMovesTheCopiesButNotTheCallersQuads)
{
    restartDirector(GetParam());
    rendertest::SolidTexture texture(2, 2, kWhite);
    const TexturedQuad quad = makeQuad(100.0f, 100.0f, 200.0f, 200.0f);
    Mat4 moved;
    moved.translate(300.0f, 50.0f, 0.0f);

    QuadCommand command;
    command.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, &quad, 1, moved);
    clear();
    renderer->addCommand(&command);
    renderer->render();

    // The quad moves to 400-500 in x and 150-250 in y, so this is its centre, and the next pixel
    // lies where it would be without the matrix.
    EXPECT_EQ(pixelAtGL(450, 200), kWhite);
    EXPECT_EQ(pixelAtGL(150, 120), kBlue);
    // The caller's array must stay as it was: a node that submits the same quads every frame would
    // otherwise see them drift.
    EXPECT_EQ(quad.tl.vertices.x, 100.0f);
    EXPECT_EQ(quad.tl.vertices.y, 200.0f);
}

TEST_P(RendererVAOTest, BigCommandsAreDrawnInBufferSizedChunks)
{
    restartDirector(GetParam());
    rendertest::SolidTexture texture(1, 1, kWhite);
    // The last quad sits alone in a corner, so it shows whether the last chunk was drawn.
    std::vector<TexturedQuad> quads = quadGrid(25000);
    // The grid ends at (800, 480), so no other quad covers this corner.
    quads.back() = makeQuad(840.0f, 500.0f, 850.0f, 510.0f);

    QuadCommand command;
    command.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, quads.data(), 25000, Mat4::IDENTITY);
    clear();
    renderer->addCommand(&command);
    renderer->render();

    // One batch holds at least 10922 but fewer than 11000 quads, as the overflow test below shows,
    // so 25000 quads need three.
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    EXPECT_EQ(renderer->getDrawnVertices(), 25000u * 6u);
    EXPECT_EQ(pixelAtGL(845, 505), kWhite);
    EXPECT_EQ(pixelAtGL(2, 2), kWhite);
}

TEST_P(RendererVAOTest, EveryQuadAroundTheDriversPieceBoundariesIsDrawnWithItsOwnColour)
{
    restartDirector(GetParam());
    rendertest::SolidTexture texture(1, 1, kWhite);
    // A batch goes to the driver in pieces; quads on both sides of each cut, in three
    // colours so a vertex taken from a neighbour shows.
    const int count = engine::Renderer::QUADS_PER_DRAW * 2 + 5;
    const engine::Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}};
    std::vector<TexturedQuad> quads;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>((i % 100) * 8);
        const float y = static_cast<float>((i / 100) * 8);
        // Quads are 6 wide on a pitch of 8, which leaves a 2 pixel gap, and quads next to each
        // other in the array never share a colour.
        quads.push_back(makeQuad(x, y, x + 6.0f, y + 6.0f, colours[i % 3]));
    }
    QuadCommand command;
    command.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, quads.data(), count, Mat4::IDENTITY);
    clear();
    renderer->addCommand(&command);
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 1u) << "one batch, however many pieces";
    EXPECT_EQ(renderer->getDrawnVertices(), static_cast<uint64_t>(count) * 6u);
    const int cut = engine::Renderer::QUADS_PER_DRAW;
    // Probes the first and last quad of the pieces: cut - 1 ends the first, cut starts the second,
    // 2 * cut starts the short one and count - 1 ends it.
    for (const int i : {0, cut - 1, cut, cut + 1, 2 * cut - 1, 2 * cut, count - 1}) {
        const engine::Color4B& c = colours[i % 3];
        const int x = (i % 100) * 8;
        const int y = (i / 100) * 8;
        // Whichever diagonal divides the quad, two of these four points lie on opposite sides of
        // it, so both triangles are checked.
        for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{4, 4}, std::pair{1, 4}, std::pair{4, 1}}) {
            EXPECT_EQ(pixelAtGL(x + dx, y + dy), (std::array<uint8_t, 4>{c.r, c.g, c.b, 255}))
                << "quad " << i << " at +" << dx << ",+" << dy;
        }
        EXPECT_EQ(pixelAtGL(x + 7, y + 3), kBlue) << "the gap after quad " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutVAO, RendererVAOTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

TEST_F(RendererDrawTest, NeighboursOfOneMaterialShareADrawCall)
{
    rendertest::SolidTexture texture(1, 1, kWhite);
    const std::vector<TexturedQuad> first = quadGrid(4);
    std::vector<TexturedQuad> second;
    for (int i = 0; i < 4; ++i) {
        second.push_back(makeQuad(400.0f + i * 10.0f, 300.0f, 405.0f + i * 10.0f, 305.0f));
    }
    QuadCommand a;
    QuadCommand b;
    a.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, first.data(), 4, Mat4::IDENTITY);
    b.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, second.data(), 4, Mat4::IDENTITY);
    // An ID of 0 marks a command that is never merged, so equal IDs alone would not prove that
    // these two can share a batch.
    ASSERT_NE(a.getMaterialID(), 0u);
    ASSERT_EQ(a.getMaterialID(), b.getMaterialID());

    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Eight quads of six vertices each.
    EXPECT_EQ(renderer->getDrawnVertices(), 48u);
}

// Runs whose colours are all opaque white draw without the colour multiply; mixed runs
// keep one draw call and every quad its colour, whichever program drew the run before.
TEST_F(RendererDrawTest, WhiteAndTintedQuadsKeepTheirColoursAndDrawCalls)
{
    rendertest::SolidTexture orange(1, 1, {200, 100, 50, 255});
    rendertest::SolidTexture grey(1, 1, {128, 128, 128, 255});
    const engine::Color4B green(0, 255, 0, 255);
    const TexturedQuad white = makeQuad(100.0f, 100.0f, 150.0f, 150.0f);
    const TexturedQuad tinted = makeQuad(200.0f, 100.0f, 250.0f, 150.0f, green);
    const TexturedQuad other = makeQuad(300.0f, 100.0f, 350.0f, 150.0f);
    const TexturedQuad whiteAgain = makeQuad(400.0f, 100.0f, 450.0f, 150.0f);
    const TexturedQuad tintedAgain = makeQuad(500.0f, 100.0f, 550.0f, 150.0f, green);
    QuadCommand commands[5];
    commands[0].init(0.0f, orange.name(), noMVP(), BlendFunc::NO_BLEND, &white, 1, Mat4::IDENTITY);
    commands[1].init(0.0f, orange.name(), noMVP(), BlendFunc::NO_BLEND, &tinted, 1, Mat4::IDENTITY);
    commands[2].init(0.0f, grey.name(), noMVP(), BlendFunc::NO_BLEND, &other, 1, Mat4::IDENTITY);
    commands[3].init(0.0f, orange.name(), noMVP(), BlendFunc::NO_BLEND, &whiteAgain, 1, Mat4::IDENTITY);
    commands[4].init(0.0f, orange.name(), noMVP(), BlendFunc::NO_BLEND, &tintedAgain, 1, Mat4::IDENTITY);

    // white + tinted | white | white | tinted: four runs, each with its own program.
    clear();
    // Only neighbours in the queue merge: commands 0 and 3 share a material, but the grey quad
    // between them keeps them apart.
    for (QuadCommand* command : {&commands[0], &commands[1], &commands[2], &commands[3]}) {
        renderer->addCommand(command);
    }
    // The empty command ends the run. Without it commands 3 and 4 would merge and only three
    // batches would be counted.
    CustomCommand split;
    split.func = [] {};
    renderer->addCommand(&split);
    renderer->addCommand(&commands[4]);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 4u);
    EXPECT_EQ(pixelAtGL(125, 125), (std::array<uint8_t, 4>{200, 100, 50, 255}));
    // The orange texel (200, 100, 50) times green (0, 255, 0) leaves (0, 100, 0).
    EXPECT_EQ(pixelAtGL(225, 125), (std::array<uint8_t, 4>{0, 100, 0, 255}));
    EXPECT_EQ(pixelAtGL(325, 125), (std::array<uint8_t, 4>{128, 128, 128, 255}));
    EXPECT_EQ(pixelAtGL(425, 125), (std::array<uint8_t, 4>{200, 100, 50, 255}));
    EXPECT_EQ(pixelAtGL(525, 125), (std::array<uint8_t, 4>{0, 100, 0, 255}));

    // A translucent white is not white: its colour still scales the texel.
    const TexturedQuad faded = makeQuad(100.0f, 300.0f, 150.0f, 350.0f, engine::Color4B(255, 255, 255, 128));
    QuadCommand fadedCommand;
    fadedCommand.init(0.0f, orange.name(), noMVP(), BlendFunc::NO_BLEND, &faded, 1, Mat4::IDENTITY);
    clear();
    renderer->addCommand(&fadedCommand);
    renderer->render();
    // Without blending the product is stored as it is, so the alpha is 255 * 128 / 255 = 128. A
    // run drawn without the multiply would store 255.
    EXPECT_EQ(pixelAtGL(125, 325)[3], 128);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A quad that cannot change a pixel (its colour transparent under a blend that then
// keeps the target) is not sent; every other quad is, in its order, whatever its colour.
TEST_F(RendererDrawTest, QuadsThatCannotChangeAPixelAreNotDrawn)
{
    struct Case {
        const char* what;
        engine::Color4B color;
        BlendFunc blend;
        bool drawn;
        std::array<uint8_t, 4> middle; // of a white texel over opaque blue
    };
    // The results follow from the blend: transparent red, premultiplied, adds 255 red to the
    // untouched blue, and an alpha of 1 keeps 254/255 of the blue, which gives 254. Black with
    // alpha 0 is skipped only where the blend keeps the target; without blending it has to
    // overwrite the blue with zeros.
    const Case cases[] = {
        {"transparent black, premultiplied", {0, 0, 0, 0}, BlendFunc::PREMULTIPLIED_ALPHA, false, kBlue},
        {"transparent black, additive", {0, 0, 0, 0}, BlendFunc::ADDITIVE, false, kBlue},
        {"transparent white, straight alpha", {255, 255, 255, 0}, BlendFunc::STRAIGHT_ALPHA, false, kBlue},
        {"transparent red, premultiplied (adds light)", {255, 0, 0, 0}, BlendFunc::PREMULTIPLIED_ALPHA, true,
            {255, 0, 255, 255}},
        {"transparent black, no blending (overwrites)", {0, 0, 0, 0}, BlendFunc::NO_BLEND, true, {0, 0, 0, 0}},
        {"nearly transparent", {0, 0, 0, 1}, BlendFunc::PREMULTIPLIED_ALPHA, true, {0, 0, 254, 255}},
    };
    rendertest::SolidTexture texture(1, 1, kWhite);
    for (const Case& test : cases) {
        const TexturedQuad quad = makeQuad(100.0f, 100.0f, 200.0f, 200.0f, test.color);
        QuadCommand command;
        command.init(0.0f, texture.name(), noMVP(), test.blend, &quad, 1, Mat4::IDENTITY);
        clear();
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_EQ(renderer->getDrawnVertices(), test.drawn ? 6u : 0u) << test.what;
        EXPECT_EQ(pixelAtGL(150, 150), test.middle) << test.what;
    }

    // One command of three quads, the middle one transparent: the outer two keep their
    // places and colours in one batch.
    const std::vector<TexturedQuad> row = {makeQuad(100.0f, 300.0f, 150.0f, 350.0f, {0, 255, 0, 255}),
        makeQuad(200.0f, 300.0f, 250.0f, 350.0f, {0, 0, 0, 0}), makeQuad(300.0f, 300.0f, 350.0f, 350.0f)};
    QuadCommand three;
    three.init(0.0f, texture.name(), noMVP(), BlendFunc::PREMULTIPLIED_ALPHA, row.data(), 3, Mat4::IDENTITY);
    clear();
    renderer->addCommand(&three);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Two of the three quads are sent, 2 * 6 vertices, so the dropped one must not leave a gap in
    // the vertex data or break the batch.
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
    EXPECT_EQ(pixelAtGL(125, 325), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAtGL(225, 325), kBlue);
    EXPECT_EQ(pixelAtGL(325, 325), kWhite);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererDrawTest, ACustomCommandBetweenSplitsTheBatchAndTheMaterialIsAppliedAgain)
{
    rendertest::SolidTexture texture(1, 1, kWhite);
    const TexturedQuad left = makeQuad(100.0f, 100.0f, 150.0f, 150.0f);
    const TexturedQuad right = makeQuad(300.0f, 100.0f, 350.0f, 150.0f);
    QuadCommand a;
    QuadCommand b;
    a.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, &left, 1, Mat4::IDENTITY);
    b.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, &right, 1, Mat4::IDENTITY);
    CustomCommand between;
    between.init(0.0f);
    // Another texture, bound through the cache, as a node drawing by itself would.
    rendertest::SolidTexture red(1, 1, {255, 0, 0, 255});
    between.func = [&red] { engine::GL::bindTexture2D(red.name()); };

    clear();
    renderer->addCommand(&a);
    renderer->addCommand(&between);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
    EXPECT_EQ(pixelAtGL(125, 125), kWhite);
    // The command in between left the red texture bound. If the renderer took its material as
    // still applied because the ID is unchanged, this quad would be red.
    EXPECT_EQ(pixelAtGL(325, 125), kWhite);
}

TEST_F(RendererDrawTest, BatchesBreakWhenTheBufferWouldOverflow)
{
    rendertest::SolidTexture texture(1, 1, kWhite);
    const std::vector<TexturedQuad> big = quadGrid(10000);
    const std::vector<TexturedQuad> small = quadGrid(1000);
    const struct {
        int second;
        uint64_t draws;
    } cases[] = {{1000, 2}, {922, 1}};
    for (const auto& c : cases) {
        QuadCommand a;
        QuadCommand b;
        a.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, big.data(), 10000, Mat4::IDENTITY);
        b.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, small.data(), c.second, Mat4::IDENTITY);
        renderer->addCommand(&a);
        renderer->addCommand(&b);
        renderer->render();
        EXPECT_EQ(renderer->getDrawnBatches(), c.draws) << c.second;
        EXPECT_EQ(renderer->getDrawnVertices(), (10000u + c.second) * 6u) << c.second;
    }
}

TEST_F(RendererDrawTest, StatesWithUniformValuesAreNeverMerged)
{
    rendertest::SolidTexture texture(1, 1, kWhite);
    GLProgramState* uColor = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(uColor, nullptr);
    // The colour belongs to the state, not to the command, so both quads are drawn with it.
    uColor->setUniformVec4("u_color", engine::Vec4(0.0f, 1.0f, 0.0f, 1.0f));
    const TexturedQuad left = makeQuad(100.0f, 100.0f, 150.0f, 150.0f);
    const TexturedQuad right = makeQuad(300.0f, 100.0f, 350.0f, 150.0f);
    QuadCommand a;
    QuadCommand b;
    // Positions go through ENG_MVPMatrix here: the quads arrive in world space already.
    a.init(0.0f, texture.name(), uColor, BlendFunc::NO_BLEND, &left, 1, Mat4::IDENTITY);
    b.init(0.0f, texture.name(), uColor, BlendFunc::NO_BLEND, &right, 1, Mat4::IDENTITY);
    // A state that carries uniform values yields ID 0, which keeps the two commands apart although
    // texture, state and blending are the same.
    EXPECT_EQ(a.getMaterialID(), 0u);

    clear();
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(pixelAtGL(325, 125), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // The state is looked up by name and may be handed out again, so the green is overwritten
    // before the test ends.
    uColor->setUniformVec4("u_color", engine::Vec4());
}

TEST_F(RendererDrawTest, AFrameWithoutCommandsCountsNothing)
{
    rendertest::SolidTexture texture(1, 1, kWhite);
    const TexturedQuad quad = makeQuad(0.0f, 0.0f, 10.0f, 10.0f);
    QuadCommand command;
    command.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, &quad, 1, Mat4::IDENTITY);
    renderer->addCommand(&command);
    renderer->render();
    // Makes sure there is something to reset; the zeros below would otherwise prove nothing.
    ASSERT_EQ(renderer->getDrawnBatches(), 1u);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    EXPECT_EQ(renderer->getDrawnVertices(), 0u);
}

TEST_F(RendererDrawTest, CommandsQueuedBeforeTheViewAreDropped)
{
    engine::Renderer early;
    int calls = 0;
    CustomCommand command;
    command.func = [&calls] { ++calls; };
    early.addCommand(&command);
    early.render();
    EXPECT_EQ(calls, 0);
    early.initGLView();
    // Nothing runs even with the view present: the early command was discarded by the first
    // render(), not kept for later. The same command works once it is queued again.
    early.render();
    EXPECT_EQ(calls, 0);
    early.addCommand(&command);
    early.render();
    EXPECT_EQ(calls, 1);
}

TEST_F(RendererDrawTest, QuadCommandsWithoutQuadsOrStateAreSkipped)
{
    rendertest::SolidTexture texture(1, 1, kWhite);
    const TexturedQuad quad = makeQuad(0.0f, 0.0f, 10.0f, 10.0f);
    // The three commands each lack one thing: a program state, a quad array despite a count of 3,
    // and a usable count despite a valid array.
    QuadCommand noState;
    noState.init(0.0f, texture.name(), nullptr, BlendFunc::NO_BLEND, &quad, 1, Mat4::IDENTITY);
    QuadCommand noQuads;
    noQuads.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, nullptr, 3, Mat4::IDENTITY);
    QuadCommand negative;
    negative.init(0.0f, texture.name(), noMVP(), BlendFunc::NO_BLEND, &quad, -2, Mat4::IDENTITY);
    renderer->addCommand(&noState);
    renderer->addCommand(&noQuads);
    renderer->addCommand(&negative);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
}

// Order of execution, recorded by custom commands.
class RenderOrderTest : public rendertest::RendererTest {
protected:
    CustomCommand& make(const std::string& name, float z)
    {
        // Each command has its own heap allocation, because the renderer holds its address and the
        // vector may move its elements when it grows.
        _commands.emplace_back(new CustomCommand());
        CustomCommand& command = *_commands.back();
        command.init(z);
        // The name is captured by value, since the caller's temporary string is gone by the time
        // the renderer runs the function.
        command.func = [this, name] { _order += name; };
        return command;
    }

    std::vector<std::unique_ptr<CustomCommand>> _commands;
    std::string _order;
};

TEST_F(RenderOrderTest, SortsByGlobalOrderKeepingTheZeroPartAsQueued)
{
    renderer->addCommand(&make("A", 0.0f));
    renderer->addCommand(&make("B", 1.0f));
    renderer->addCommand(&make("C", -1.0f));
    renderer->addCommand(&make("D", 0.0f));
    renderer->render();
    // C at -1 comes first, then A and D at 0 in the order they were queued, then B at 1.
    EXPECT_EQ(_order, "CADB");
}

TEST_F(RenderOrderTest, AGroupDrawsItsQueueInItsPlace)
{
    GroupCommand group;
    group.init(0.0f);
    renderer->addCommand(&make("A", 0.0f));
    renderer->addCommand(&group);
    // Between push and pop, commands go to the group's queue. Adding the group itself only marks
    // the place where that queue is drawn.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&make("E", 2.0f));
    renderer->addCommand(&make("F", -2.0f));
    renderer->popGroup();
    renderer->addCommand(&make("G", 0.0f));
    renderer->addCommand(&make("H", -5.0f));
    renderer->render();
    // Orders are compared only within one queue. H at -5 leads the default queue, followed by A,
    // the group and G at 0; inside the group F at -2 comes before E at 2, but not before A.
    EXPECT_EQ(_order, "HAFEG");

    // Every queue is emptied after the frame.
    _order.clear();
    renderer->render();
    EXPECT_EQ(_order, "");
}

TEST_F(RenderOrderTest, AGroupThatNamesItsOwnQueueIsNotEnteredAgain)
{
    GroupCommand group;
    group.init(0.0f);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&make("A", 0.0f));
    // The group is put into its own queue. Entering it again from there would recurse without end,
    // so that inner entry is passed over and A is drawn once.
    renderer->addCommand(&group);
    renderer->popGroup();
    renderer->addCommand(&group);
    renderer->render();
    EXPECT_EQ(_order, "A");
}

TEST_F(RenderOrderTest, AGroupWithoutAQueueDrawsNothingAndUnbalancedPopsKeepTheDefaultQueue)
{
    // A group made for the previous Director's renderer names a queue this one lacks.
    GroupCommand stale;
    stale.init(0.0f);
    restartDirector(true);
    // Queue IDs below the count exist, so this ensures that the old ID really is out of range for
    // the new renderer.
    ASSERT_GE(stale.getRenderQueueID(), static_cast<int>(renderer->getRenderQueueCount()));

    renderer->addCommand(&stale);
    renderer->pushGroup(stale.getRenderQueueID());
    renderer->addCommand(&make("X", 0.0f));
    renderer->popGroup();
    // One pop more than there were pushes. The default queue has to stay selected, or A would be
    // lost as X is.
    renderer->popGroup();
    renderer->addCommand(&make("A", 0.0f));
    renderer->render();
    EXPECT_EQ(_order, "A");
}

TEST_F(RenderOrderTest, NotANumberCountsAsZero)
{
    renderer->addCommand(&make("A", 0.0f));
    // NaN compares false with every number, which would give a sort no consistent order. Treated
    // as 0, N keeps its queued place behind A, and M at -0.5 goes first.
    renderer->addCommand(&make("N", std::numeric_limits<float>::quiet_NaN()));
    renderer->addCommand(&make("M", -0.5f));
    renderer->render();
    EXPECT_EQ(_order, "MAN");
}

} // namespace
