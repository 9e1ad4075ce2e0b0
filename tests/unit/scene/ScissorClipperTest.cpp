#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/core/Size.h"
#include "engine/scene/ScissorClipper.h"

namespace {

using engine::Mat4;
using engine::ScissorClipper;
using engine::Size;

constexpr float kWidth = 850.0f;
constexpr float kHeight = 510.0f;

// The Director's 2D projection over a viewport padded by `pad` pixels on every side.
Mat4 projection(float pad)
{
    Mat4 ortho;
    Mat4::createOrthographic(-pad, kWidth + pad, -pad, kHeight + pad, -1024.0f, 1024.0f, &ortho);
    return ortho;
}

// Translation, then a turn (degrees, clockwise as nodes turn), then scale, then skew of x by y.
Mat4 place(float x, float y, float degrees = 0.0f, float scaleX = 1.0f, float scaleY = 1.0f, float skew = 0.0f,
    float z = 0.0f)
{
    const float r = degrees * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const Mat4 turn(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Mat4 scale(scaleX, skew, 0, 0, 0, scaleY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Mat4 move(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
    return move * turn * scale;
}

struct BoxCase {
    std::string name;
    Mat4 modelView;
    Size size;
    float pad;
    bool covered;
    ScissorClipper::Box box;
};

// The box is the set of pixels whose centres the rectangle's two triangles cover; a
// shape that is no box, or whose edge a pixel centre nearly touches, gets none.
TEST(ScissorClipperTest, BoxIsThePixelsWhoseCentresTheRectangleCovers)
{
    const std::vector<BoxCase> cases = {
        {"whole points", place(100, 50), Size(200, 80), 0, true, {100, 50, 200, 80}},
        {"padded viewport", place(100, 50), Size(200, 80), 32, true, {100, 50, 200, 80}},
        {"fractions below half", place(100.3f, 50.2f), Size(200, 80), 0, true, {100, 50, 200, 80}},
        {"fractions above half", place(100.7f, 50.8f), Size(200.2f, 80.1f), 0, true, {101, 51, 200, 80}},
        {"scaled", place(10, 20, 0, 0.5f, 2.0f), Size(100, 30), 0, true, {10, 20, 50, 60}},
        {"mirrored", place(300, 200, 0, -1.0f, -1.0f), Size(100, 50), 0, true, {200, 150, 100, 50}},
        {"quarter turn", place(300, 200, 90), Size(100, 50), 0, true, {300, 100, 50, 100}},
        {"half turn", place(300, 200, 180), Size(100, 50), 0, true, {200, 150, 100, 50}},
        {"no width", place(100, 50), Size(0, 80), 0, true, {100, 50, 0, 80}},
        {"beyond the frame", place(-50, 400), Size(200, 200), 0, true, {-50, 400, 200, 200}},
        {"turned", place(300, 200, 30), Size(100, 50), 0, false, {}},
        {"skewed", place(300, 200, 0, 1, 1, 0.2f), Size(100, 50), 0, false, {}},
        {"left edge on a pixel centre", place(100.5f, 50), Size(200, 80), 0, false, {}},
        {"top edge nearly on a pixel centre", place(100, 50), Size(200, 80.498f), 0, false, {}},
        {"out of depth", place(100, 50, 0, 1, 1, 0, 2000.0f), Size(200, 80), 0, false, {}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GLint viewport[4] = {static_cast<GLint>(-c.pad), static_cast<GLint>(-c.pad),
            static_cast<GLint>(kWidth + 2 * c.pad), static_cast<GLint>(kHeight + 2 * c.pad)};
        ScissorClipper::Box box{-7, -7, -7, -7};
        EXPECT_EQ(ScissorClipper::coveredBox(projection(c.pad) * c.modelView, c.size, viewport, &box), c.covered);
        if (c.covered) {
            EXPECT_EQ(box.x, c.box.x);
            EXPECT_EQ(box.y, c.box.y);
            EXPECT_EQ(box.width, c.box.width);
            EXPECT_EQ(box.height, c.box.height);
        } else {
            EXPECT_EQ(box.x, -7); // untouched
        }
    }
}

// The 3D projection looks straight at the plane of the nodes: a box stays a box, a
// rectangle tilted out of that plane does not.
TEST(ScissorClipperTest, PerspectiveKeepsBoxesOnlyInThePlaneFacingTheEye)
{
    // Where the plane z = 0 fills the window exactly.
    const float zeye = kHeight / (2.0f * std::tan(static_cast<float>(M_PI) / 6.0f));
    Mat4 perspective;
    Mat4::createPerspective(60.0f, kWidth / kHeight, 10.0f, zeye + kHeight / 2.0f, &perspective);
    Mat4 lookAt;
    Mat4::createLookAt(kWidth / 2.0f, kHeight / 2.0f, zeye, kWidth / 2.0f, kHeight / 2.0f, 0.0f, 0.0f, 1.0f, 0.0f,
        &lookAt);
    const GLint viewport[4] = {0, 0, static_cast<GLint>(kWidth), static_cast<GLint>(kHeight)};
    ScissorClipper::Box box;
    ASSERT_TRUE(ScissorClipper::coveredBox(perspective * lookAt * place(100, 50), Size(200, 80), viewport, &box));
    EXPECT_EQ(box.x, 100);
    EXPECT_EQ(box.y, 50);
    EXPECT_EQ(box.width, 200);
    EXPECT_EQ(box.height, 80);

    Mat4 tilt;
    Mat4::createRotationY(0.3f, &tilt);
    EXPECT_FALSE(
        ScissorClipper::coveredBox(perspective * lookAt * place(100, 50) * tilt, Size(200, 80), viewport, &box));
}

} // namespace
