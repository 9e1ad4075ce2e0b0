/*
 * Checks the conversions between a pose (position, two skew angles, two scales) and its affine or
 * 4x4 matrix, the change of a pose into its parent's frame, and the sub/concat pair used on pose
 * differences. The last test drives a collider detector with a matrix and reads back the moved
 * outline. Poses live on the stack, while the contour and the detector are reference counted and
 * released by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/AffineTransform.h"
#include "engine/core/Mat4.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/editor-data/BaseData.h"
#include "engine/editor-data/ColliderDetector.h"
#include "engine/editor-data/ContourData.h"
#include "engine/editor-data/TransformHelp.h"

namespace {

using editor::BaseData;
using editor::TransformHelp;

struct Pose {
    // Angles are in radians. Opposite skews of equal size make a plain rotation, with a positive
    // skewX turning clockwise; other pairs shear.
    float x, y, skewX, skewY, scaleX, scaleY;
};

// A stack record that is never released: its count stays 1 for its whole life.
BaseData* makePose(BaseData& node, const Pose& pose)
{
    node.x = pose.x;
    node.y = pose.y;
    node.skewX = pose.skewX;
    node.skewY = pose.skewY;
    node.scaleX = pose.scaleX;
    node.scaleY = pose.scaleY;
    return &node;
}

TEST(TransformHelpTest, ARotationGivesTheRotationMatrixInBothForms)
{
    BaseData pose;
    makePose(pose, {10.0f, 20.0f, 0.5f, -0.5f, 2.0f, 3.0f});
    // The x axis is scaleX * (cos skewY, sin skewY) and the y axis is scaleY * (sin skewX, cos
    // skewX). With skews 0.5 and -0.5 and scales 2 and 3 this gives about a = 1.755, b = -0.959, c
    // = 1.438 and d = 2.633.
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);

    engine::AffineTransform affine;
    TransformHelp::nodeToMatrix(pose, affine);
    EXPECT_FLOAT_EQ(affine.a, 2.0f * c);
    EXPECT_FLOAT_EQ(affine.b, -2.0f * s);
    EXPECT_FLOAT_EQ(affine.c, 3.0f * s);
    EXPECT_FLOAT_EQ(affine.d, 3.0f * c);
    EXPECT_FLOAT_EQ(affine.tx, 10.0f);
    EXPECT_FLOAT_EQ(affine.ty, 20.0f);

    engine::Mat4 matrix;
    matrix.m[2] = 7.0f; // overwritten: the matrix starts from the identity
    TransformHelp::nodeToMatrix(pose, matrix);
    // The constructor takes its values row by row, so the translation 10 and 20 ends the first two
    // rows, while in the array m the x translation is m[12].
    const engine::Mat4 expected(2.0f * c, 3.0f * s, 0, 10, -2.0f * s, 3.0f * c, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(matrix.m[i], expected.m[i], 1e-6f) << i;
    }
}

TEST(TransformHelpTest, PosesSurviveTheRoundTripThroughEitherMatrix)
{
    // Scales are positive and angles stay within a quarter turn on purpose of the check: a
    // negative scale gives the same matrix as a positive one with its angle half a turn away, so
    // such a pose could not be told apart afterwards.
    const Pose poses[] = {
        {10.0f, 20.0f, 0.5f, -0.5f, 2.0f, 3.0f},
        {-4.0f, 1.5f, 0.3f, 0.1f, 1.0f, 1.0f},
        {0.0f, 0.0f, -1.2f, 1.0f, 0.5f, 4.0f},
    };
    for (const Pose& p : poses) {
        BaseData pose;
        makePose(pose, p);
        engine::AffineTransform affine;
        engine::Mat4 matrix;
        TransformHelp::nodeToMatrix(pose, affine);
        TransformHelp::nodeToMatrix(pose, matrix);
        BaseData fromAffine;
        BaseData fromMatrix;
        fromAffine.zOrder = 9;
        TransformHelp::matrixToNode(affine, fromAffine);
        TransformHelp::matrixToNode(matrix, fromMatrix);
        for (const BaseData* back : {&fromAffine, &fromMatrix}) {
            EXPECT_NEAR(back->x, p.x, 1e-5f);
            EXPECT_NEAR(back->y, p.y, 1e-5f);
            EXPECT_NEAR(back->skewX, p.skewX, 1e-5f) << p.skewX;
            EXPECT_NEAR(back->skewY, p.skewY, 1e-5f) << p.skewY;
            EXPECT_NEAR(back->scaleX, p.scaleX, 1e-5f);
            EXPECT_NEAR(back->scaleY, p.scaleY, 1e-5f);
        }
        EXPECT_EQ(fromAffine.zOrder, 9);
    }
}

TEST(TransformHelpTest, APoseInItsOwnFrameIsTheIdentity)
{
    BaseData parent;
    makePose(parent, {30.0f, -12.0f, 0.7f, -0.7f, 2.0f, 0.5f});
    BaseData pose;
    pose.copy(&parent);
    TransformHelp::transformFromParent(pose, parent);
    EXPECT_NEAR(pose.x, 0.0f, 1e-4f);
    EXPECT_NEAR(pose.y, 0.0f, 1e-4f);
    EXPECT_NEAR(pose.skewX, 0.0f, 1e-5f);
    EXPECT_NEAR(pose.skewY, 0.0f, 1e-5f);
    EXPECT_NEAR(pose.scaleX, 1.0f, 1e-5f);
    EXPECT_NEAR(pose.scaleY, 1.0f, 1e-5f);
}

TEST(TransformHelpTest, AChildPoseIsReexpressedInItsParentsFrame)
{
    // Parent at (10, 0), turned a quarter clockwise (skewX = pi/2); the child at (10, -5)
    // lies 5 along the parent's x axis.
    BaseData parent;
    makePose(parent, {10.0f, 0.0f, static_cast<float>(M_PI_2), static_cast<float>(-M_PI_2), 1.0f, 1.0f});
    BaseData child;
    makePose(child, {10.0f, -5.0f, static_cast<float>(M_PI_2), static_cast<float>(-M_PI_2), 1.0f, 1.0f});
    // The offset between the two is (0, -5). The parent's x axis points to (0, -1) and its y axis
    // to (1, 0), so the offset measures 5 along the first and 0 along the second.
    TransformHelp::transformFromParent(child, parent);
    EXPECT_NEAR(child.x, 5.0f, 1e-5f);
    EXPECT_NEAR(child.y, 0.0f, 1e-5f);
    EXPECT_NEAR(child.skewX, 0.0f, 1e-5f);
}

TEST(TransformHelpTest, SubThenConcatRestoresPositionExactly)
{
    BaseData target;
    makePose(target, {0.1f, 1e7f, 0.3f, 0.2f, 1.5f, 2.5f});
    target.zOrder = 4;
    BaseData source;
    makePose(source, {0.7f, 3.0f, 0.1f, 0.1f, 1.0f, 1.0f});
    TransformHelp::nodeSub(target, source);
    // Scales are subtracted, 1.5 - 1.0 = 0.5, not divided, which would give 1.5.
    EXPECT_FLOAT_EQ(target.scaleX, 0.5f);
    TransformHelp::nodeConcat(target, source);
    // Exact comparison holds because whole numbers up to 2^24 = 16777216 are exact in a float, so
    // taking 3 from 1e7 and adding it back loses nothing.
    EXPECT_EQ(target.y, 1e7f);
    EXPECT_FLOAT_EQ(target.skewX, 0.3f);
    EXPECT_EQ(target.zOrder, 4);
}

TEST(ColliderDetectorTest, ActiveBodiesFollowTheTransformAndInactiveOnesKeepTheirVertices)
{
    auto* contour = new editor::ContourData();
    contour->addVertex(engine::Vec2(0.0f, 0.0f));
    contour->addVertex(engine::Vec2(1.0f, 0.0f));
    contour->addVertex(engine::Vec2(1.0f, 2.0f));
    editor::ColliderDetector* detector = editor::ColliderDetector::create();
    detector->retain();
    // The same contour twice makes two bodies. Once the list is cleared and the test's own
    // reference released, the detector's side must keep the contour alive for the checks below.
    engine::Vector<editor::ContourData*> contours{contour, contour};
    detector->addContourDataList(contours);
    contours.clear();
    contour->release();

    ASSERT_EQ(detector->getColliderBodyList().size(), 2u);
    editor::ColliderBody* body = detector->getColliderBodyList().at(0);
    EXPECT_EQ(body->getContourData(), contour);
    engine::Mat4 moved;
    // Maps x to 2x + 10 and leaves y alone, so (1, 2) becomes (12, 2).
    moved.m[12] = 10.0f;
    moved.m[0] = 2.0f;
    detector->updateTransform(moved);
    EXPECT_EQ(body->getCalculatedVertexList(),
        (std::vector<engine::Vec2>{engine::Vec2::ZERO, engine::Vec2::ZERO, engine::Vec2::ZERO}));

    detector->setActive(true);
    detector->updateTransform(moved);
    EXPECT_EQ(body->getCalculatedVertexList(),
        (std::vector<engine::Vec2>{engine::Vec2(10, 0), engine::Vec2(12, 0), engine::Vec2(12, 2)}));

    // An update with the identity would give (1, 2) for the last vertex; the old (12, 2) shows
    // that it was ignored.
    detector->setActive(false);
    detector->updateTransform(engine::Mat4::IDENTITY);
    EXPECT_EQ(body->getCalculatedVertexList().back(), engine::Vec2(12, 2));

    // Gives up the retain above; clearing the pool then drops the reference left by create(), so
    // nothing lingers into the next test.
    detector->release();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace
