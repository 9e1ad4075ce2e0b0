/*
 * Turns a glyph's coverage bitmap into a byte field that rises towards the inside of the shape.
 * makeDistanceField pads the bitmap, runs the transform on the coverage and again on its
 * complement, and encodes the difference. Each run needs the gradients first, as they give grey
 * pixels their starting distances. Sweeps down and up then pass the offset of the closest edge
 * pixel from neighbour to neighbour until a round changes nothing.
 */
#include "engine/text/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Marks a pixel that has found no edge yet; it has to exceed the real distances so that the first
// real candidate wins.
constexpr double kFar = 1000000.0;
// A candidate must win by more than this, so rounding differences between near-equal candidates
// cannot keep the rounds going.
constexpr double kEpsilon = 0.001;

// One propagation step of the transform over its working images.
class Propagation {
public:
    Propagation(const double* image, const double* gx, const double* gy, int width, int* distx, int* disty,
        double* distance)
        : _image(image)
        , _gx(gx)
        , _gy(gy)
        , _width(width)
        , _distx(distx)
        , _disty(disty)
        , _distance(distance)
    {
    }

    // Tries the neighbour n's closest edge pixel for pixel i, with the offset moved by
    // (stepX, stepY).
    void tryNeighbour(int i, int n, int stepX, int stepY)
    {
        // Offsets run from the closest edge pixel to the pixel itself, so going from n to i adds
        // the step: with n directly above i and holding (2, 3), i gets (2, 4).
        const int newX = _distx[n] + stepX;
        const int newY = _disty[n] + stepY;
        const double candidate = edgeAwareDistance(_image, _gx, _gy, _width, n, _distx[n], _disty[n], newX, newY);
        if (candidate < _distance[i] - kEpsilon) {
            _distx[i] = newX;
            _disty[i] = newY;
            _distance[i] = candidate;
            changed = true;
        }
    }

    // False at 0 or less, which means covered pixels and grey ones whose centre the contour has
    // reached; neighbours must not overwrite these.
    bool open(int i) const { return _distance[i] > 0.0; }

    bool changed = false;

private:
    const double* _image;
    const double* _gx;
    const double* _gy;
    int _width;
    int* _distx;
    int* _disty;
    double* _distance;
};

// Row 0 has no row above and is left to upwardPass. Each row takes offsets from above and from the
// left, then a sweep back brings those from the right. The first and last columns are handled
// apart because they lack neighbours on one side.
void downwardPass(Propagation& p, int w, int h)
{
    for (int y = 1; y < h; ++y) {
        int i = y * w;
        if (p.open(i)) {
            p.tryNeighbour(i, i - w, 0, 1);
            if (w > 1) {
                p.tryNeighbour(i, i - w + 1, -1, 1);
            }
        }
        for (int x = 1; x < w - 1; ++x) {
            i = y * w + x;
            if (p.open(i)) {
                p.tryNeighbour(i, i - 1, 1, 0);
                p.tryNeighbour(i, i - w - 1, 1, 1);
                p.tryNeighbour(i, i - w, 0, 1);
                p.tryNeighbour(i, i - w + 1, -1, 1);
            }
        }
        if (w > 1) {
            i = y * w + w - 1;
            if (p.open(i)) {
                p.tryNeighbour(i, i - 1, 1, 0);
                p.tryNeighbour(i, i - w - 1, 1, 1);
                p.tryNeighbour(i, i - w, 0, 1);
            }
        }
        for (int x = w - 2; x >= 0; --x) {
            i = y * w + x;
            if (p.open(i)) {
                p.tryNeighbour(i, i + 1, -1, 0);
            }
        }
    }
}

// Mirrors downwardPass: it starts one row above the last, which has nothing below it, and goes
// right to left before the sweep back.
void upwardPass(Propagation& p, int w, int h)
{
    for (int y = h - 2; y >= 0; --y) {
        int i = y * w + w - 1;
        if (p.open(i)) {
            p.tryNeighbour(i, i + w, 0, -1);
            if (w > 1) {
                p.tryNeighbour(i, i + w - 1, 1, -1);
            }
        }
        for (int x = w - 2; x > 0; --x) {
            i = y * w + x;
            if (p.open(i)) {
                p.tryNeighbour(i, i + 1, -1, 0);
                p.tryNeighbour(i, i + w + 1, -1, -1);
                p.tryNeighbour(i, i + w, 0, -1);
                p.tryNeighbour(i, i + w - 1, 1, -1);
            }
        }
        if (w > 1) {
            i = y * w;
            if (p.open(i)) {
                p.tryNeighbour(i, i + 1, -1, 0);
                p.tryNeighbour(i, i + w + 1, -1, -1);
                p.tryNeighbour(i, i + w, 0, -1);
            }
        }
        for (int x = 1; x < w; ++x) {
            i = y * w + x;
            if (p.open(i)) {
                p.tryNeighbour(i, i - 1, 1, 0);
            }
        }
    }
}

// Distances from every pixel to the object of the coverage image; negative ones are 0.
std::vector<double> distancesTo(const std::vector<double>& coverage, int w, int h)
{
    const size_t count = coverage.size();
    std::vector<double> gx(count, 0.0);
    std::vector<double> gy(count, 0.0);
    std::vector<int> distx(count, 0);
    std::vector<int> disty(count, 0);
    std::vector<double> distance(count, 0.0);
    // Has to run before the transform. It writes only grey pixels off the outer border; the zeros
    // elsewhere make edgeDistance fall back to 0.5 - a.
    computeEdgeGradient(coverage.data(), w, h, gx.data(), gy.data());
    distanceTransformAA(coverage.data(), gx.data(), gy.data(), w, h, distx.data(), disty.data(), distance.data());
    for (double& d : distance) {
        d = std::max(d, 0.0);
    }
    return distance;
}

} // namespace

std::vector<unsigned char> makeDistanceField(const unsigned char* bitmap, int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    const int width = w + 2 * kDistanceFieldSpread;
    const int height = h + 2 * kDistanceFieldSpread;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<double> coverage(count, 0.0);
    if (bitmap != nullptr) {
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const size_t target = static_cast<size_t>(r + kDistanceFieldSpread) * width + c + kDistanceFieldSpread;
                coverage[target] = bitmap[static_cast<size_t>(r) * w + c] / 255.0;
            }
        }
    }
    const std::vector<double> outside = distancesTo(coverage, width, height);
    // In the complement the covered pixels are the empty ones, so the same transform now measures
    // how deep they lie inside.
    for (double& a : coverage) {
        a = 1.0 - a;
    }
    const std::vector<double> inside = distancesTo(coverage, width, height);

    std::vector<unsigned char> field(count);
    for (size_t i = 0; i < count; ++i) {
        // At a sharp straight edge the empty pixel is 1 - 0.5 = 0.5 away and gives 120, its
        // covered neighbour gives 136, and the contour at 128 falls between them. Without any
        // coverage, outside is kFar and the value clamps to 0.
        const double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        field[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return field;
}

void computeEdgeGradient(const double* image, int width, int height, double* gx, double* gy)
{
    constexpr double s = 1.4142136;
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const int k = y * width + x;
            if (!(image[k] > 0.0 && image[k] < 1.0)) {
                continue;
            }
            const int up = k - width;
            const int down = k + width;
            double x1 = -image[up - 1] - s * image[k - 1] - image[down - 1] + image[up + 1] + s * image[k + 1]
                + image[down + 1];
            double y1 =
                -image[up - 1] - s * image[up] - image[up + 1] + image[down - 1] + s * image[down] + image[down + 1];
            // Still the squared length. It is 0 where the neighbours balance out, as around a lone
            // grey pixel, and the gradient then stays (0, 0).
            const double length = x1 * x1 + y1 * y1;
            if (length > 0.0) {
                const double root = std::sqrt(length);
                x1 /= root;
                y1 /= root;
            }
            gx[k] = x1;
            gy[k] = y1;
        }
    }
}

double edgeDistance(double gx, double gy, double a)
{
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // Below a1 the covered part is a corner triangle, above 1 - a1 the empty part is one, and in
    // between the distance is linear in a. Direction (3, 4) gives gx 0.8, gy 0.6 after the swap
    // and a1 0.375, so a = 0.4 yields 0.1 * 0.8 = 0.08.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double edgeAwareDistance(const double* image, const double* gx, const double* gy, int width, int c, int xc, int yc,
    int xi, int yi)
{
    const int closest = c - xc - yc * width;
    const double a = std::clamp(image[closest], 0.0, 1.0);
    // Also the case of a neighbour that has found no edge: its zero offset points at itself, an
    // empty pixel.
    if (a == 0.0) {
        return kFar;
    }
    const double di = std::sqrt(static_cast<double>(xi) * xi + static_cast<double>(yi) * yi);
    // A zero offset has no direction, so the pixel's own gradient serves instead. For offset (3,
    // 4) and a = 1, di is 5 and df is -0.7, giving 4.3.
    const double df = di == 0.0 ? edgeDistance(gx[closest], gy[closest], a) : edgeDistance(xi, yi, a);
    return di + df;
}

void distanceTransformAA(const double* image, const double* gx, const double* gy, int width, int height, int* distx,
    int* disty, double* distance)
{
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (image[i] <= 0.0) {
            distance[i] = kFar;
        } else if (image[i] < 1.0) {
            distance[i] = edgeDistance(gx[i], gy[i], image[i]);
        } else {
            distance[i] = 0.0;
        }
    }
    Propagation propagation(image, gx, gy, width, distx, disty, distance);
    // Ends because each accepted candidate lowers a distance by more than kEpsilon; the last round
    // only confirms that nothing moves.
    do {
        propagation.changed = false;
        downwardPass(propagation, width, height);
        upwardPass(propagation, width, height);
    } while (propagation.changed);
}

} // namespace engine
