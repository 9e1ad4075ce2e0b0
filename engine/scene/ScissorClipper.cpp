#include "engine/scene/ScissorClipper.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Corners of one edge further apart than this (in pixels) make a turned shape.
constexpr double kAligned = 1.0 / 256.0;
// An edge nearer a pixel centre than this is left to the rasteriser: it snaps vertices
// to 1/256 of a pixel and computes them in single precision.
constexpr double kCentreMargin = 1.0 / 64.0;

struct Corner {
    double x = 0.0;
    double y = 0.0;
};

// The corner in window coordinates; false when it is behind the eye or out of depth.
bool toWindow(const Mat4& clipFromLocal, double x, double y, const GLint viewport[4], Corner* corner)
{
    const float* m = clipFromLocal.m;
    const double cx = m[0] * x + m[4] * y + m[12];
    const double cy = m[1] * x + m[5] * y + m[13];
    const double cz = m[2] * x + m[6] * y + m[14];
    const double cw = m[3] * x + m[7] * y + m[15];
    if (!(cw > 0.0) || std::abs(cz) > cw) {
        return false;
    }
    corner->x = (cx / cw + 1.0) * 0.5 * viewport[2] + viewport[0];
    corner->y = (cy / cw + 1.0) * 0.5 * viewport[3] + viewport[1];
    return std::isfinite(corner->x) && std::isfinite(corner->y);
}

bool nearCentre(double edge)
{
    const double centre = std::floor(edge) + 0.5;
    return std::abs(edge - centre) < kCentreMargin;
}

// The edge where both its corners lie; false when they differ (a turned edge) or either
// is too near a pixel centre.
bool edgeOf(double a, double b, double* edge)
{
    if (std::abs(a - b) > kAligned || nearCentre(a) || nearCentre(b)) {
        return false;
    }
    *edge = (a + b) / 2.0;
    return true;
}

// Pixels whose centre lies strictly between the two edges: [first, end).
bool span(double edgeA, double edgeB, GLint* first, GLsizei* count)
{
    const double low = std::min(edgeA, edgeB);
    const double high = std::max(edgeA, edgeB);
    const double from = std::ceil(low - 0.5);
    const double to = std::ceil(high - 0.5);
    constexpr double kLimit = 1 << 30;
    if (std::abs(from) > kLimit || std::abs(to) > kLimit) {
        return false;
    }
    *first = static_cast<GLint>(from);
    *count = static_cast<GLsizei>(std::max(0.0, to - from));
    return true;
}

} // namespace

bool ScissorClipper::coveredBox(const Mat4& clipFromLocal, const Size& size, const GLint viewport[4], Box* box)
{
    // Bottom left, bottom right, top right, top left.
    const std::array<std::array<double, 2>, 4> local{{{0.0, 0.0},
        {static_cast<double>(size.width), 0.0},
        {static_cast<double>(size.width), static_cast<double>(size.height)},
        {0.0, static_cast<double>(size.height)}}};
    std::array<Corner, 4> c;
    for (size_t i = 0; i < local.size(); ++i) {
        if (!toWindow(clipFromLocal, local[i][0], local[i][1], viewport, &c[i])) {
            return false;
        }
    }
    double x0 = 0.0;
    double x1 = 0.0;
    double y0 = 0.0;
    double y1 = 0.0;
    // Upright (or mirrored), or a quarter turn: the local x edges run up or across.
    const bool upright = edgeOf(c[0].x, c[3].x, &x0) && edgeOf(c[1].x, c[2].x, &x1) && edgeOf(c[0].y, c[1].y, &y0)
        && edgeOf(c[3].y, c[2].y, &y1);
    const bool quarter = !upright && edgeOf(c[0].x, c[1].x, &x0) && edgeOf(c[3].x, c[2].x, &x1)
        && edgeOf(c[0].y, c[3].y, &y0) && edgeOf(c[1].y, c[2].y, &y1);
    if (!upright && !quarter) {
        return false;
    }
    Box covered;
    if (!span(x0, x1, &covered.x, &covered.width) || !span(y0, y1, &covered.y, &covered.height)) {
        return false;
    }
    *box = covered;
    return true;
}

void ScissorClipper::begin(const Box& box)
{
    _wasEnabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, _savedBox);
    long x0 = box.x;
    long y0 = box.y;
    long x1 = x0 + box.width;
    long y1 = y0 + box.height;
    if (_wasEnabled) {
        // Inside another scissor box: never draw outside it.
        x0 = std::max<long>(x0, _savedBox[0]);
        y0 = std::max<long>(y0, _savedBox[1]);
        x1 = std::min<long>(x1, static_cast<long>(_savedBox[0]) + _savedBox[2]);
        y1 = std::min<long>(y1, static_cast<long>(_savedBox[1]) + _savedBox[3]);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(std::max(0L, x1 - x0)),
        static_cast<GLsizei>(std::max(0L, y1 - y0)));
}

void ScissorClipper::end()
{
    glScissor(_savedBox[0], _savedBox[1], _savedBox[2], _savedBox[3]);
    if (!_wasEnabled) {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace engine
