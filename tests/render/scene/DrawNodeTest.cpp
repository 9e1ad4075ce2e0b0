/*
 * Draws with DrawNode and checks both the vertices it stores and the pixels that reach the target.
 * The first four tests read the node's buffer right after the draw calls, without a frame: its
 * size and growth, refused input and edge geometry. The last two render and sample points just
 * inside and just outside each shape. A four-cornered polygon takes 30 vertices with or without an
 * outline, and the counts build on that.
 */
#include <cmath>
#include <vector>

#include "engine/scene/DrawNode.h"
#include "tests/support/RenderFixture.h"

namespace {

using engine::Color4F;
using engine::DrawNode;
using engine::Vec2;
using testsupport::rgbNear;

const Color4F kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const Color4F kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F kNone(0.0f, 0.0f, 0.0f, 0.0f);

// Corners run counterclockwise from the lower left with y up. The border test relies on index 0
// being the corner at (x, y) when it expects its first vertex at (-0.5, -0.5).
std::vector<Vec2> square(float x, float y, float side)
{
    return {Vec2(x, y), Vec2(x + side, y), Vec2(x + side, y + side), Vec2(x, y + side)};
}

class DrawNodeTest : public testsupport::RenderFixture {};

TEST_F(DrawNodeTest, RectanglesFillTheBufferWhichDoublesWhenFull)
{
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getBufferCapacity(), 512);
    const std::vector<Vec2> rect = square(0.0f, 0.0f, 10.0f);
    node->drawPolygon(rect.data(), 4, kGreen, 1.0f, kRed);
    EXPECT_EQ(node->getBufferCount(), 30) << "2 fill triangles and 8 edge triangles";
    // Sixteen more polygons make 17 * 30 = 510, the last multiple of 30 within 512. The next one
    // needs 540, so the capacity doubles.
    for (int i = 1; i < 17; ++i) {
        node->drawPolygon(rect.data(), 4, kGreen, 0.0f, kNone);
    }
    EXPECT_EQ(node->getBufferCount(), 510);
    EXPECT_EQ(node->getBufferCapacity(), 512);
    node->drawPolygon(rect.data(), 4, kGreen, 0.0f, kNone);
    EXPECT_EQ(node->getBufferCount(), 540);
    EXPECT_EQ(node->getBufferCapacity(), 1024);

    const DrawNode::Vertex* storage = node->getBuffer();
    node->clear();
    EXPECT_EQ(node->getBufferCount(), 0);
    node->drawPolygon(rect.data(), 4, kGreen, 0.0f, kNone);
    EXPECT_EQ(node->getBuffer(), storage) << "clear keeps the storage";
    EXPECT_EQ(node->getBufferCapacity(), 1024);
}

TEST_F(DrawNodeTest, RefusesPolygonsOfFewerThanThreeVertices)
{
    DrawNode* node = DrawNode::create();
    const std::vector<Vec2> two = {Vec2(0.0f, 0.0f), Vec2(10.0f, 0.0f)};
    // A short list, a null pointer and a negative count must each leave the buffer empty.
    node->drawPolygon(two.data(), 2, kGreen, 1.0f, kRed);
    node->drawPolygon(nullptr, 4, kGreen, 1.0f, kRed);
    node->drawPolygon(two.data(), -5, kGreen, 1.0f, kRed);
    EXPECT_EQ(node->getBufferCount(), 0);
}

TEST_F(DrawNodeTest, FullTurnBackStaysFinite)
{
    DrawNode* node = DrawNode::create();
    // At (100, 0) the outline turns back on itself; (50, 0) repeats a direction.
    const std::vector<Vec2> spike = {Vec2(0.0f, 0.0f), Vec2(100.0f, 0.0f), Vec2(50.0f, 0.0f), Vec2(50.0f, 0.0f)};
    // The edge normals cancel out at the reversal, and the edge between the two equal points has
    // no length, so a plain division by either length would give infinity or NaN.
    node->drawPolygon(spike.data(), 4, kGreen, 2.0f, kRed);
    ASSERT_EQ(node->getBufferCount(), 30);
    for (int i = 0; i < node->getBufferCount(); ++i) {
        const DrawNode::Vertex& v = node->getBuffer()[i];
        ASSERT_TRUE(std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y)) << "vertex " << i;
        ASSERT_TRUE(std::isfinite(v.texCoords.u) && std::isfinite(v.texCoords.v)) << "vertex " << i;
    }
}

TEST_F(DrawNodeTest, InvisibleBorderDrawsAsNoOutline)
{
    const std::vector<Vec2> rect = square(0.0f, 0.0f, 10.0f);
    DrawNode* plain = DrawNode::create();
    plain->drawPolygon(rect.data(), 4, kGreen, 0.0f, kRed);
    DrawNode* transparentBorder = DrawNode::create();
    // Width 3 at alpha 0 must match width 0 in opaque red: neither the width nor the colour of an
    // unseen border may reach the geometry.
    transparentBorder->drawPolygon(rect.data(), 4, kGreen, 3.0f, Color4F(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_EQ(plain->getBufferCount(), transparentBorder->getBufferCount());
    for (int i = 0; i < plain->getBufferCount(); ++i) {
        const DrawNode::Vertex& a = plain->getBuffer()[i];
        const DrawNode::Vertex& b = transparentBorder->getBuffer()[i];
        EXPECT_EQ(a.vertices, b.vertices) << i;
        EXPECT_EQ(a.colors, b.colors) << i;
        EXPECT_EQ(a.texCoords.u, b.texCoords.u) << i;
        EXPECT_EQ(a.texCoords.v, b.texCoords.v) << i;
    }
    // No outline: the fan is moved half an offset, the edge band straddles by 0.5.
    const DrawNode::Vertex* v = plain->getBuffer();
    EXPECT_EQ(v[0].vertices, Vec2(-0.5f, -0.5f));
    EXPECT_EQ(v[6].vertices, Vec2(-0.5f, -0.5f)) << "inner corner of the first edge";
    EXPECT_EQ(v[10].vertices, Vec2(0.5f, 0.5f)) << "outer corner of the first edge";
    EXPECT_EQ(v[0].colors, engine::Color4B(0, 255, 0, 255));
}

TEST_F(DrawNodeTest, ShapesDrawInOneCall)
{
    clear(0, 0, 0);
    DrawNode* node = DrawNode::create();
    // Shifts all four shapes: the polygon's left edge lands at 110, the dot's centre at 410 and
    // the segment between 510 and 710.
    node->setPosition(Vec2(10.0f, 0.0f));
    const std::vector<Vec2> rect = square(100.0f, 100.0f, 100.0f);
    node->drawPolygon(rect.data(), 4, kGreen, 4.0f, kRed);
    node->drawDot(Vec2(400.0f, 300.0f), 20.0f, kGreen);
    node->drawSegment(Vec2(500.0f, 100.0f), Vec2(700.0f, 100.0f), 10.0f, Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    node->drawTriangle(Vec2(100.0f, 400.0f), Vec2(200.0f, 400.0f), Vec2(100.0f, 500.0f), kRed);
    renderFrame(node);

    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), static_cast<uint64_t>(node->getBufferCount()));
    // Polygon: fill inside, border across the edge, nothing outside (node moved by 10).
    EXPECT_TRUE(rgbNear(pixelAtGL(160, 150), 0, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(110, 150), 255, 0, 0));
    // 3 outside the edge and still red, so the 4 is the border's reach to each side; as a full
    // width it would end at 108.
    EXPECT_TRUE(rgbNear(pixelAtGL(107, 150), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 150), 0, 0, 0));
    // Dot: round, not square.
    EXPECT_TRUE(rgbNear(pixelAtGL(410, 300), 0, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(410 + 17, 300), 0, 255, 0));
    // (17, 17) from the centre is about 24 away, past the radius of 20, though a square of that
    // half side would cover it.
    EXPECT_TRUE(rgbNear(pixelAtGL(410 + 17, 300 + 17), 0, 0, 0));
    // Segment: its body, its round end caps, nothing beyond.
    EXPECT_TRUE(rgbNear(pixelAtGL(610, 100), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(610, 113), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(715, 100), 0, 0, 255));
    // 8 right and 8 up from the end at 710 is about 11.3 away, outside a cap of radius 10.
    EXPECT_TRUE(rgbNear(pixelAtGL(718, 108), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(505, 100), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(502, 108), 0, 0, 0));
    // Triangle.
    EXPECT_TRUE(rgbNear(pixelAtGL(130, 430), 255, 0, 0));
    // Offsets of 80 and 90 from the right-angled corner add up to 170; on the long side they add
    // up to 100.
    EXPECT_TRUE(rgbNear(pixelAtGL(190, 490), 0, 0, 0));
}

TEST_F(DrawNodeTest, DrawsWithoutVertexArrayObjectsAndAfterChanges)
{
    restartDirector(false);
    clear(0, 0, 0);
    DrawNode* node = DrawNode::create();
    const std::vector<Vec2> rect = square(100.0f, 100.0f, 50.0f);
    node->drawPolygon(rect.data(), 4, Color4F(1.0f, 1.0f, 1.0f, 0.5f), 0.0f, kNone);
    renderFrame(node);
    // Premultiplied in the program, blended with (ONE, ONE_MINUS_SRC_ALPHA).
    EXPECT_TRUE(rgbNear(pixelAtGL(125, 125), 127, 127, 127, 2));

    // A later change is uploaded before the next draw.
    clear(0, 0, 0);
    // The fixture's clear wipes the target and this one drops the old square; black at (125, 125)
    // needs both.
    node->clear();
    const std::vector<Vec2> moved = square(300.0f, 100.0f, 50.0f);
    node->drawPolygon(moved.data(), 4, kRed, 0.0f, kNone);
    renderFrame(node);
    EXPECT_TRUE(rgbNear(pixelAtGL(125, 125), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(325, 125), 255, 0, 0));
}

} // namespace
