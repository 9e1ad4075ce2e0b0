#pragma once

#include <vector>

namespace engine {

// Signed distance fields of glyphs, from the anti-aliased Euclidean distance transform
// of Gustavson and Strand ("edtaa3"): the grey levels along a glyph's edge place its
// contour with sub-pixel accuracy. All functions are pure.

// Border added on every side of a field, in pixels.
constexpr int kDistanceFieldSpread = 3;

// The field of a w x h coverage bitmap (rows top first, 0 empty, 255 covered), as
// (w + 6) x (h + 6) bytes: 128 on the contour, 16 levels a pixel, above 128 inside,
// clamped to 0..255. An empty bitmap gives all zeros.
std::vector<unsigned char> makeDistanceField(const unsigned char* bitmap, int w, int h);

// Unit gradients (gx, gy) of the edge pixels (0 < a < 1) off the image's outer rows and
// columns; other pixels keep what the arrays hold.
void computeEdgeGradient(const double* image, int width, int height, double* gx, double* gy);
// Distance from a pixel's centre to the edge of coverage a crossing it in direction
// (gx, gy).
double edgeDistance(double gx, double gy, double a);
// Distance of the candidate offset (xi, yi) for a pixel whose neighbour c points, by
// its offset (xc, yc), at its closest edge pixel.
double edgeAwareDistance(const double* image, const double* gx, const double* gy, int width, int c, int xc, int yc,
    int xi, int yi);
// Distances to the nearest object pixel (0 inside the object), propagated with the
// offsets distx, disty until stable.
void distanceTransformAA(const double* image, const double* gx, const double* gy, int width, int height, int* distx,
    int* disty, double* distance);

} // namespace engine
