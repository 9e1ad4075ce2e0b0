/*
 * Checks the matrices a node builds from position, anchor, rotation, skew and scale, the
 * conversions between spaces that use them, and how visit() carries them down a tree. A setter
 * that really changes a value makes the cached matrix be rebuilt; visit() combines it with the
 * parent's matrix, passes change flags to the children and draws in z order. The transform tests
 * map known points and compare the results, while the visit tests mostly use recording nodes that
 * note what reached their draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/SceneFixture.h"

using engine::Mat4;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::Vec3;
using testsupport::RecordingNode;

namespace {

class NodeTransformTest : public testsupport::SceneFixture {};

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Takes a point in the node's own space, where (0, 0) is its lower-left corner, to the parent's
// space.
Vec2 toParent(const Node* node, const Vec2& point)
{
    return engine::applyMatrixToPoint(point, node->getNodeToParentTransform());
}

TEST_F(NodeTransformTest, AnchorIsThePivotAndPositiveRotationIsClockwise)
{
    Node* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(100.0f, 50.0f));
    node->setPosition(Vec2(200.0f, 100.0f));
    node->setRotation(90.0f);
    expectNear(toParent(node, Vec2(50.0f, 25.0f)), Vec2(200.0f, 100.0f));
    // This point is 50 to the right of the anchor at (50, 25). A clockwise quarter turn puts it 50
    // below, so y drops from 100 to 50.
    expectNear(toParent(node, Vec2(100.0f, 25.0f)), Vec2(200.0f, 50.0f));

    // Scale turns about the anchor as well.
    node->setRotation(0.0f);
    node->setScale(2.0f);
    expectNear(toParent(node, Vec2(50.0f, 25.0f)), Vec2(200.0f, 100.0f));
    // The corner is (50, 25) from the anchor; doubled, that is (100, 50), added to (200, 100).
    expectNear(toParent(node, Vec2(100.0f, 50.0f)), Vec2(300.0f, 150.0f));
}

TEST_F(NodeTransformTest, IgnoringTheAnchorPutsTheOriginOnThePosition)
{
    Node* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(100.0f, 50.0f));
    node->setPosition(Vec2(10.0f, 20.0f));
    // With the anchor respected, the origin would land at (10 - 50, 20 - 25) = (-40, -5).
    node->setIgnoreAnchorPointForPosition(true);
    expectNear(toParent(node, Vec2::ZERO), Vec2(10.0f, 20.0f));
}

TEST_F(NodeTransformTest, RotationSkewTurnsOneAxis)
{
    Node* node = Node::create();
    const float s = std::sin(30.0f * 0.017453292f);
    const float c = std::cos(30.0f * 0.017453292f);

    // The x part turns the y axis alone: (1, 0) stays put and (0, 1) leans to the right.
    node->setRotationSkewX(30.0f);
    expectNear(toParent(node, Vec2(1.0f, 0.0f)), Vec2(1.0f, 0.0f));
    expectNear(toParent(node, Vec2(0.0f, 1.0f)), Vec2(s, c));

    // setRotation compares with the x part only: the same value changes nothing.
    node->setRotation(30.0f);
    // Had the call gone through, both parts would be 30, as on the fresh node below.
    EXPECT_EQ(node->getRotationSkewY(), 0.0f);

    Node* rotated = Node::create();
    rotated->setRotation(30.0f);
    expectNear(toParent(rotated, Vec2(1.0f, 0.0f)), Vec2(c, -s));
    expectNear(toParent(rotated, Vec2(0.0f, 1.0f)), Vec2(s, c));
    EXPECT_EQ(rotated->getRotationSkewY(), 30.0f);
}

TEST_F(NodeTransformTest, SkewAndThreeDimensionalRotation)
{
    Node* skewed = Node::create();
    skewed->setSkewX(45.0f);
    // The x part of the skew tilts the x axis: the tangent of 45 degrees is 1, so y grows by 1 for
    // each unit of x.
    expectNear(toParent(skewed, Vec2(1.0f, 0.0f)), Vec2(1.0f, 1.0f));
    expectNear(toParent(skewed, Vec2(0.0f, 1.0f)), Vec2(0.0f, 1.0f));
    // With an anchor, the anchor still lands on the position.
    skewed->setContentSize(Size(10.0f, 10.0f));
    skewed->setAnchorPoint(Vec2(0.5f, 0.5f));
    skewed->setPosition(Vec2(100.0f, 100.0f));
    expectNear(toParent(skewed, Vec2(5.0f, 5.0f)), Vec2(100.0f, 100.0f));

    // Half a turn about the y axis, through the anchor, mirrors x.
    Node* flipped = Node::create();
    flipped->setContentSize(Size(100.0f, 50.0f));
    flipped->setAnchorPoint(Vec2(0.5f, 0.5f));
    flipped->setRotation3D(Vec3(0.0f, 180.0f, 0.0f));
    // This point is 50 right of the anchor and ends 50 left of it. The position is still (0, 0),
    // so that gives x = -50.
    expectNear(toParent(flipped, Vec2(100.0f, 25.0f)), Vec2(-50.0f, 0.0f));
    expectNear(toParent(flipped, Vec2(50.0f, 25.0f)), Vec2(0.0f, 0.0f));
}

TEST_F(NodeTransformTest, UnchangedValuesLeaveTheCachedTransformAlone)
{
    Node* node = Node::create();
    node->setPosition(Vec2(1.0f, 2.0f));
    Mat4 custom;
    // Elements 12 and 13 hold the x and y translation. The value 77 matches no position set here,
    // so it shows whether the custom matrix is still in use.
    custom.m[12] = 77.0f;
    node->setNodeToParentTransform(custom);

    // Within FLT_EPSILON of the stored values: nothing happens, not even the dirty flags.
    node->setPosition(Vec2(1.0f + 5e-8f, 2.0f));
    node->setScale(1.0f);
    node->setRotation(0.0f);
    node->setAnchorPoint(Vec2(1e-8f, 0.0f));
    node->setContentSize(Size::ZERO);
    EXPECT_EQ(node->getNodeToParentTransform().m[12], 77.0f);

    node->setPosition(Vec2(1.0f, 3.0f));
    EXPECT_EQ(node->getNodeToParentTransform().m[12], 1.0f);
    EXPECT_EQ(node->getNodeToParentTransform().m[13], 3.0f);
}

TEST_F(NodeTransformTest, PositionZAlsoSetsTheGlobalZOrder)
{
    Node* node = Node::create();
    node->setPositionZ(4.0f);
    EXPECT_EQ(node->getGlobalZOrder(), 4.0f);
    node->setPosition3D(Vec3(1.0f, 2.0f, 9.0f));
    EXPECT_EQ(node->getPositionZ(), 9.0f);
    // setPosition3D() stores the new z of 9 but leaves the global order from the earlier
    // setPositionZ() call.
    EXPECT_EQ(node->getGlobalZOrder(), 4.0f);
    EXPECT_EQ(node->getPosition(), Vec2(1.0f, 2.0f));
}

TEST_F(NodeTransformTest, BoundingBoxOfARotatedNode)
{
    Node* node = Node::create();
    node->setContentSize(Size(10.0f, 10.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(Vec2(50.0f, 50.0f));
    node->setRotation(45.0f);
    const Rect box = node->getBoundingBox();
    // Half the diagonal of a 10 x 10 square, about 7.07, so the box runs from about 42.93 to
    // 57.07.
    const float half = 5.0f * std::sqrt(2.0f);
    EXPECT_NEAR(box.getMinX(), 50.0f - half, 1e-3f);
    EXPECT_NEAR(box.getMaxX(), 50.0f + half, 1e-3f);
    EXPECT_NEAR(box.getMinY(), 50.0f - half, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 50.0f + half, 1e-3f);
}

TEST_F(NodeTransformTest, PointsConvertThroughTheAncestors)
{
    Node* root = Node::create();
    root->setPosition(Vec2(100.0f, 0.0f));
    root->setScale(2.0f);
    Node* child = Node::create();
    child->setPosition(Vec2(10.0f, 10.0f));
    child->setRotation(90.0f);
    root->addChild(child);

    const Vec2 world = child->convertToWorldSpace(Vec2(1.0f, 0.0f));
    // From the inside out: the turn takes (1, 0) to (0, -1), the child's position gives (10, 9),
    // the scale (20, 18) and the root's position (120, 18).
    expectNear(world, Vec2(120.0f, 18.0f));
    expectNear(child->convertToNodeSpace(world), Vec2(1.0f, 0.0f));
    // The affine forms agree with the matrices.
    expectNear(engine::applyAffineTransformToPoint(Vec2(1.0f, 0.0f), child->getNodeToWorldAffineTransform()), world);
    expectNear(engine::applyAffineTransformToPoint(world, child->getWorldToNodeAffineTransform()), Vec2(1.0f, 0.0f));
    // The input is in the root's space, so only the child's own transform is undone: (10, 11) is
    // (0, 1) from its position and turns back to (-1, 0).
    expectNear(engine::applyMatrixToPoint(Vec2(10.0f, 11.0f), child->getParentToNodeTransform()), Vec2(-1.0f, 0.0f),
        1e-4f);
}

TEST_F(NodeTransformTest, SingularTransformGivesAFiniteMissInsteadOfNaN)
{
    Node* parent = Node::create();
    Node* card = Node::create();
    card->setContentSize(Size(100.0f, 100.0f));
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setPosition(Vec2(200.0f, 200.0f));
    parent->addChild(card);
    const Rect content(0.0f, 0.0f, 100.0f, 100.0f);

    auto isFinite = [](const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    // The first point is on the card's anchor. The last is close to the largest float, about
    // 3.4e38, so multiplying it by a large factor overflows.
    const std::vector<Vec2> worldPoints = {Vec2(200.0f, 200.0f), Vec2(0.0f, 0.0f), Vec2(250.0f, 230.0f),
        Vec2(3e38f, -3e38f)};

    // Flat: no point of the world is on the card.
    card->setScale(0.0f, 1.0f);
    for (const Vec2& world : worldPoints) {
        const Vec2 local = card->convertToNodeSpace(world);
        EXPECT_TRUE(isFinite(local));
        EXPECT_FALSE(content.containsPoint(local));
        const Vec2 affine = engine::applyAffineTransformToPoint(world, card->getWorldToNodeAffineTransform());
        EXPECT_TRUE(isFinite(affine));
        EXPECT_FALSE(content.containsPoint(affine));
        // This result is relative to the anchor, so it can't be compared with the content
        // rectangle, and only finiteness is checked.
        EXPECT_TRUE(isFinite(card->convertToNodeSpaceAR(world)));
    }
    EXPECT_FALSE(
        content.containsPoint(engine::applyMatrixToPoint(Vec2(200.0f, 200.0f), card->getParentToNodeTransform())));

    // Nearly flat: whatever the inverse gives, it is never NaN or infinite.
    card->setScale(1e-36f, 1.0f);
    // The inverse factor is 1e36: 200 becomes 2e38, which still fits a float, but 3e38 overflows.
    for (const Vec2& world : worldPoints) {
        EXPECT_TRUE(isFinite(card->convertToNodeSpace(world)));
    }

    // Back to a usable scale, conversion works again.
    card->setScale(1.0f, 1.0f);
    expectNear(card->convertToNodeSpace(Vec2(200.0f, 200.0f)), Vec2(50.0f, 50.0f));
}

class VisitTest : public testsupport::SceneFixture {
protected:
    std::vector<std::string> drawn;
};

TEST_F(VisitTest, FlagsWordCarriesChangesDownTheTree)
{
    auto* parent = RecordingNode::create("parent", &drawn);
    auto* child = RecordingNode::create("child", &drawn);
    parent->addChild(child);
    parent->setPosition(Vec2(10.0f, 0.0f));

    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(parent->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(child->getModelViewTransform().m[12], 10.0f);

    // Nothing changed: no bits.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(parent->lastFlags, 0u);
    EXPECT_EQ(child->lastFlags, 0u);

    // A child added since the last frame gets its matrix although its parent did not move.
    auto* late = RecordingNode::create("late", &drawn);
    late->setPosition(Vec2(0.0f, 5.0f));
    child->addChild(late);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(late->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
    // The 10 comes from the parent and the 5 from the node itself; the child between them adds
    // nothing.
    EXPECT_EQ(late->getModelViewTransform().m[12], 10.0f);
    EXPECT_EQ(late->getModelViewTransform().m[13], 5.0f);

    // A content size change reaches the subtree as bit 2.
    parent->setContentSize(Size(10.0f, 10.0f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(late->lastFlags & Node::FLAGS_CONTENT_SIZE_DIRTY, Node::FLAGS_CONTENT_SIZE_DIRTY);
}

TEST_F(VisitTest, ModelViewStackIsBalancedAndHoldsTheNodeDuringItsDraw)
{
    auto* parent = RecordingNode::create("parent", &drawn);
    auto* child = RecordingNode::create("child", &drawn);
    auto* under = RecordingNode::create("under", &drawn);
    parent->addChild(child);
    // Order -1 puts this child behind its parent, so it is drawn first, although it was added
    // last.
    parent->addChild(under, -1);
    parent->setPosition(Vec2(3.0f, 4.0f));
    child->setPosition(Vec2(1.0f, 1.0f));

    const auto modelView = engine::Director::MatrixStackType::MATRIX_STACK_MODELVIEW;
    // A push without a matching pop during the visit would change this depth.
    const size_t depth = director->getMatrixStackDepth(modelView);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(director->getMatrixStackDepth(modelView), depth);
    EXPECT_EQ(drawn, (std::vector<std::string>{"under", "parent", "child"}));
    EXPECT_EQ(child->modelViewTopAtDraw, child->getModelViewTransform());
    EXPECT_EQ(child->lastTransform, child->getModelViewTransform());
    // The matrix was captured during the draw, since the stack has moved on once visit() returns.
    // The parent's 3 plus the child's 1 gives 4.
    EXPECT_EQ(child->modelViewTopAtDraw.m[12], 4.0f);
    EXPECT_EQ(parent->modelViewTopAtDraw.m[12], 3.0f);
}

TEST_F(VisitTest, InvisibleSubtreeIsNeitherDrawnNorVisited)
{
    auto* parent = RecordingNode::create("parent", &drawn);
    auto* child = RecordingNode::create("child", &drawn);
    parent->addChild(child);
    parent->setVisible(false);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(drawn.empty());
    // Its flags wait: the child was never processed.
    EXPECT_EQ(child->lastFlags, 0xFFFFFFFFu);

    parent->setVisible(true);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"parent", "child"}));
    // The bits set before the hidden visit were kept, so the first visible one still brings the
    // child up to date.
    EXPECT_EQ(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
}

TEST_F(VisitTest, NormalizedPositionFollowsTheParentSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(200.0f, 100.0f));
    Node* child = Node::create();
    child->setNormalizedPosition(Vec2(0.5f, 0.25f));
    parent->addChild(child);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // The position is worked out during the visit from the parent's size: 0.5 x 200 = 100 and 0.25
    // x 100 = 25.
    EXPECT_EQ(child->getPosition(), Vec2(100.0f, 25.0f));
    EXPECT_EQ(child->getModelViewTransform().m[12], 100.0f);

    parent->setContentSize(Size(400.0f, 100.0f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200.0f, 25.0f));
}

} // namespace
