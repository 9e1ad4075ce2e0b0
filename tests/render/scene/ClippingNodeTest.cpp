/*
 * Draws clipping nodes on the test surface and checks both the pixels they let through and the GL
 * state they leave behind. Each test clears to a known colour, builds a stencil and a layer as
 * content, renders a frame and samples points inside and outside the stencil. Stencils are plain
 * rectangles or a textured quad whose alpha varies. Where state matters, a snapshot taken before
 * the frame is compared with one taken after it.
 */
#include <GLES2/gl2.h>

#include <array>
#include <vector>

#include "engine/core/Color4B.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Renderer.h"
#include "engine/render/TexturedQuad.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/StencilState.h"

namespace {

using engine::ClippingNode;
using engine::Color4B;
using engine::Color4F;
using engine::DrawNode;
using engine::LayerColor;
using engine::Node;
using engine::Vec2;
using testsupport::rgbNear;

// A rectangle stencil in green, so a stencil that reached the screen would show.
DrawNode* rectStencil(float x0, float y0, float x1, float y1)
{
    // The border has zero width and no alpha, so the fill alone makes up the shape, and its edges
    // fall on the given coordinates.
    DrawNode* node = DrawNode::create();
    const Vec2 corners[] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    node->drawPolygon(corners, 4, Color4F(0.0f, 1.0f, 0.0f, 1.0f), 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
    return node;
}

using testsupport::StencilState;

// A GL texture of one row of texels.
class RowTexture {
public:
    explicit RowTexture(const std::vector<std::array<uint8_t, 4>>& texels)
    {
        glGenTextures(1, &_name);
        glBindTexture(GL_TEXTURE_2D, _name);
        // Nearest filtering keeps a hard edge between texels. With linear filtering, alpha would
        // slide from one texel to the next, and a threshold would cut somewhere within that slope.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The arrays lie back to back in the vector, so its data is already one RGBA row, as wide
        // as the number of texels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(texels.size()), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
            texels.data());
    }
    // Needs the GL context to be current still, so the object must go out of scope before the
    // fixture takes the context down.
    ~RowTexture() { glDeleteTextures(1, &_name); }
    // A copy would hold the same GL name, and the second destructor would delete it again.
    RowTexture(const RowTexture&) = delete;
    RowTexture& operator=(const RowTexture&) = delete;
    GLuint name() const { return _name; }

private:
    GLuint _name = 0;
};

// Draws one textured quad over its content rectangle, as a sprite does.
class TexturedQuadNode : public Node {
public:
    // The node keeps the texture's name only and never deletes it, so the caller's texture must
    // outlive the drawing.
    static TexturedQuadNode* create(GLuint texture, float width, float height)
    {
        auto* node = engine::createAutoreleased<TexturedQuadNode>();
        node->_texture = texture;
        node->setContentSize(engine::Size(width, height));
        node->setGLProgramState(
            engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        const Color4B white(255, 255, 255, 255);
        // Texture row 0 belongs at the top of the quad, hence v is 1 at the lower vertices and 0
        // at the upper ones.
        node->_quad.bl = {engine::Vec3(0.0f, 0.0f, 0.0f), white, engine::Tex2F(0.0f, 1.0f)};
        node->_quad.br = {engine::Vec3(width, 0.0f, 0.0f), white, engine::Tex2F(1.0f, 1.0f)};
        node->_quad.tl = {engine::Vec3(0.0f, height, 0.0f), white, engine::Tex2F(0.0f, 0.0f)};
        node->_quad.tr = {engine::Vec3(width, height, 0.0f), white, engine::Tex2F(1.0f, 0.0f)};
        return node;
    }

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t /*flags*/) override
    {
        // The command and the quad are members, so the pointers passed here stay valid after draw
        // returns, as long as the node lives.
        _command.init(_globalZOrder, _texture, getGLProgramState(), engine::BlendFunc::PREMULTIPLIED_ALPHA, &_quad, 1,
            transform);
        renderer->addCommand(&_command);
    }

private:
    GLuint _texture = 0;
    engine::TexturedQuad _quad;
    engine::QuadCommand _command;
};

class ClippingNodeTest : public testsupport::RenderFixture {};

// The layer is black at alpha 120, so over white each channel becomes 255 * (1 - 120/255) = 135,
// while the hole keeps 255.
TEST_F(ClippingNodeTest, InvertedClipperDarkensAllButTheHoleAndRestoresGLState)
{
    // GL reports the stencil reference clamped to the stencil bits: the state is
    // compared with the stencil buffer the first clipper adds already there.
    ASSERT_TRUE(surface()->requireDepthStencil());
    // Some unusual state the clipper must leave as it found it.
    struct Preset {
        bool testEnabled;
        GLboolean depthMask;
    };
    // Both passes differ in the stencil test and the depth mask, so a clipper that forces either
    // to a fixed value fails one of them.
    for (const Preset& preset : {Preset{false, GL_TRUE}, Preset{true, GL_FALSE}}) {
        clear(255, 255, 255);
        if (preset.testEnabled) {
            glEnable(GL_STENCIL_TEST);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        // The reference, masks and operations differ from GL's defaults, so resetting to defaults
        // would not pass for restoring. The reference 5 fits the buffer's bits and is reported
        // unclamped.
        glStencilFunc(GL_ALWAYS, 5, 0x3F);
        glStencilMask(0xF0);
        glStencilOp(GL_KEEP, GL_INCR, GL_DECR);
        glDepthMask(preset.depthMask);
        // Taken after the preset calls and before the scene is drawn, so it holds just what the
        // clipper has to give back.
        const StencilState before = StencilState::read();

        engine::Scene* scene = engine::Scene::create();
        ClippingNode* clipper = ClippingNode::create(rectStencil(200.0f, 100.0f, 400.0f, 300.0f));
        clipper->setInverted(true);
        clipper->addChild(LayerColor::create(Color4B(0, 0, 0, 120)));
        scene->addChild(clipper);
        renderFrame(scene);

        EXPECT_TRUE(rgbNear(pixelAtGL(300, 200), 255, 255, 255)) << "inside the hole";
        EXPECT_TRUE(rgbNear(pixelAtGL(205, 105), 255, 255, 255));
        // One point on each side of the hole and the screen's corner, since an inverted clipper
        // must cover the entire outside.
        for (const auto& point : {std::pair<int, int>{100, 200}, {500, 200}, {300, 50}, {300, 400}, {0, 0}}) {
            EXPECT_TRUE(rgbNear(pixelAtGL(point.first, point.second), 135, 135, 135))
                << point.first << "," << point.second;
        }
        EXPECT_TRUE(StencilState::read() == before) << "stencil test enabled before: " << preset.testEnabled;
        // -1 is the value outside any clipper; another value would mean that a layer was entered
        // and not left.
        EXPECT_EQ(ClippingNode::getCurrentStencilLayer(), -1);
        // Puts the preset state away before the next pass, whose clear would otherwise run with
        // depth writes off.
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
    }
}

TEST_F(ClippingNodeTest, ClipperShowsContentOnlyInsideItsStencil)
{
    clear(0, 0, 255);
    ClippingNode* clipper = ClippingNode::create(rectStencil(200.0f, 100.0f, 400.0f, 300.0f));
    // The layer has no size given and fills the surface, so any red missing from the frame was cut
    // by the stencil.
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    renderFrame(clipper);
    EXPECT_TRUE(rgbNear(pixelAtGL(300, 200), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 200), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(300, 350), 0, 0, 255));
}

// The rectangles overlap in x 300 to 400 and y 200 to 300. Only the sample at (350, 250) lies
// there; the others lie in one rectangle alone or in neither.
TEST_F(ClippingNodeTest, NestedClippersShowOnlyTheIntersection)
{
    clear(0, 0, 255);
    ClippingNode* outer = ClippingNode::create(rectStencil(100.0f, 100.0f, 400.0f, 300.0f));
    ClippingNode* inner = ClippingNode::create(rectStencil(300.0f, 200.0f, 600.0f, 400.0f));
    inner->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    outer->addChild(inner);
    // Content of the outer one beside the inner clipper is clipped by the outer stencil only.
    LayerColor* outerContent = LayerColor::create(Color4B(255, 255, 0, 255), 850.0f, 50.0f);
    // This strip covers y 0 to 50, wholly below the outer stencil that starts at y 100, so the
    // yellow must not show at (150, 25). Order -1 draws it before the inner clipper.
    outer->addChild(outerContent, -1);
    renderFrame(outer);

    EXPECT_TRUE(rgbNear(pixelAtGL(350, 250), 255, 0, 0)) << "in both";
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 250), 0, 0, 255)) << "outer only";
    EXPECT_TRUE(rgbNear(pixelAtGL(500, 250), 0, 0, 255)) << "inner only";
    EXPECT_TRUE(rgbNear(pixelAtGL(350, 350), 0, 0, 255)) << "inner only";
    EXPECT_TRUE(rgbNear(pixelAtGL(500, 350), 0, 0, 255)) << "inner only";
    EXPECT_TRUE(rgbNear(pixelAtGL(150, 25), 0, 0, 255)) << "outside the outer stencil";
    EXPECT_EQ(ClippingNode::getCurrentStencilLayer(), -1);
}

TEST_F(ClippingNodeTest, ClipperWithoutStencilDrawsAsAPlainNode)
{
    clear(0, 0, 255);
    // With no stencil there is nothing to cut with: the child shows near both far corners, and the
    // stencil test is off afterwards.
    ClippingNode* clipper = ClippingNode::create();
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    renderFrame(clipper);
    EXPECT_TRUE(rgbNear(pixelAtGL(10, 10), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(800, 500), 255, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(ClippingNodeTest, AlphaThresholdDecidesWhichStencilPixelsCount)
{
    // Left half of the stencil at alpha 64, right half at 192.
    const RowTexture texture({{255, 255, 255, 64}, {255, 255, 255, 192}});
    struct Case {
        float threshold;
        bool leftShown;
    };
    // Alpha 64 is about 0.25 and 192 about 0.75. A threshold of 0.5 therefore drops the left half
    // and keeps the right, while 1.0 lets both count, even though neither texel is fully opaque.
    for (const Case& c : {Case{1.0f, true}, Case{0.5f, false}}) {
        clear(0, 0, 255);
        TexturedQuadNode* stencil = TexturedQuadNode::create(texture.name(), 200.0f, 100.0f);
        // The stencil now spans x 200 to 400 and y 100 to 200, with the texels meeting at x 300.
        // The samples at 250 and 350 are the middles of the halves.
        stencil->setPosition(Vec2(200.0f, 100.0f));
        ClippingNode* clipper = ClippingNode::create(stencil);
        clipper->setAlphaThreshold(c.threshold);
        clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        renderFrame(clipper);
        EXPECT_TRUE(rgbNear(pixelAtGL(350, 150), 255, 0, 0)) << "right half, threshold " << c.threshold;
        // A dropped left half must show the blue background, not a mix with the content.
        EXPECT_TRUE(rgbNear(pixelAtGL(250, 150), c.leftShown ? 255 : 0, 0, c.leftShown ? 0 : 255))
            << "left half, threshold " << c.threshold;
        EXPECT_TRUE(rgbNear(pixelAtGL(100, 150), 0, 0, 255)) << "outside, threshold " << c.threshold;
    }
}

TEST_F(ClippingNodeTest, NestingDeeperThanTheStencilBitsStopsClippingThere)
{
    // The buffer has to exist before the bits are queried, or the count would not be that of the
    // buffer the clippers use.
    ASSERT_TRUE(surface()->requireDepthStencil());
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // The loop below nests exactly eight clippers, one per bit, so another bit count would make
    // the test meaningless.
    ASSERT_EQ(bits, 8);
    clear(0, 0, 255);
    // Eight clippers keep the left half; a ninth, with a small stencil, cannot clip.
    Node* root = Node::create();
    Node* parent = root;
    for (int depth = 0; depth < 8; ++depth) {
        ClippingNode* clipper = ClippingNode::create(rectStencil(0.0f, 0.0f, 425.0f, 510.0f));
        parent->addChild(clipper);
        // Each clipper becomes the parent of the next, so they nest and each takes its own stencil
        // layer; as siblings they would never use up the bits.
        parent = clipper;
    }
    ClippingNode* tooDeep = ClippingNode::create(rectStencil(100.0f, 100.0f, 150.0f, 150.0f));
    tooDeep->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    parent->addChild(tooDeep);
    const StencilState before = StencilState::read();

    renderFrame(root);
    // (125, 125) lies inside the ninth stencil and (300, 300) outside it but in the left half.
    // Both are red, so the ninth cuts nothing, while the blue at (600, 300) shows that the outer
    // eight still do.
    EXPECT_TRUE(rgbNear(pixelAtGL(125, 125), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(300, 300), 255, 0, 0)) << "the ninth does not clip";
    EXPECT_TRUE(rgbNear(pixelAtGL(600, 300), 0, 0, 255)) << "the eight outer ones still do";
    EXPECT_EQ(ClippingNode::getCurrentStencilLayer(), -1);
    EXPECT_TRUE(StencilState::read() == before);
    // A colour channel left masked would keep later draws from changing it on the surface, so all
    // four must be writable again.
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);
}

} // namespace
