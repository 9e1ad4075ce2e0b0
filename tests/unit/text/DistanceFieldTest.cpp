#include <gtest/gtest.h>

#include <vector>

#include "engine/text/DistanceField.h"

namespace {

using engine::makeDistanceField;

TEST(DistanceFieldTest, EmptyBitmapsGiveAllZeroFieldsWithTheBorder)
{
    const struct {
        int w, h;
    } sizes[] = {{0, 0}, {0, 5}, {7, 0}, {4, 3}};
    for (const auto& size : sizes) {
        const std::vector<unsigned char> blank(static_cast<size_t>(size.w) * size.h, 0);
        const std::vector<unsigned char> field = makeDistanceField(blank.data(), size.w, size.h);
        ASSERT_EQ(field.size(), static_cast<size_t>((size.w + 6) * (size.h + 6))) << size.w << "x" << size.h;
        for (unsigned char value : field) {
            ASSERT_EQ(value, 0) << size.w << "x" << size.h;
        }
    }
}

TEST(DistanceFieldTest, FullyCoveredSquareRisesSixteenLevelsAPixelInwards)
{
    const std::vector<unsigned char> square(20 * 20, 255);
    const std::vector<unsigned char> field = makeDistanceField(square.data(), 20, 20);
    ASSERT_EQ(field.size(), 26u * 26u);
    const unsigned char* middle = field.data() + 13 * 26;
    // Border, from the outer edge inwards.
    EXPECT_EQ(middle[0], 88);
    EXPECT_EQ(middle[1], 104);
    EXPECT_EQ(middle[2], 120);
    // The glyph: 136 at its outermost pixel, +16 a pixel to 248 at the eighth, then 255.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(middle[3 + i], 136 + 16 * i) << "pixel " << i;
    }
    EXPECT_EQ(middle[11], 255);
    EXPECT_EQ(middle[12], 255);
    // Symmetric: the right side mirrors the left.
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(middle[25 - i], middle[i]) << i;
    }
}

TEST(DistanceFieldTest, HalfCoveredColumnLiesOnTheContour)
{
    // Left half covered, column 5 half covered, right half empty.
    std::vector<unsigned char> bitmap(10 * 10, 0);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 5; ++c) {
            bitmap[r * 10 + c] = 255;
        }
        bitmap[r * 10 + 5] = 128;
    }
    const std::vector<unsigned char> field = makeDistanceField(bitmap.data(), 10, 10);
    ASSERT_EQ(field.size(), 16u * 16u);
    const unsigned char* row = field.data() + 8 * 16;
    const int contour = 3 + 5;
    EXPECT_NEAR(row[contour], 128, 1);
    // Falls by 16 a pixel outside, rises by 16 a pixel inside (until the covered
    // block's own left edge is nearer).
    for (int step = 1; step <= 3; ++step) {
        EXPECT_NEAR(row[contour + step], 128 - 16 * step, 1) << step;
    }
    for (int step = 1; step <= 2; ++step) {
        EXPECT_NEAR(row[contour - step], 128 + 16 * step, 1) << step;
    }
}

TEST(DistanceFieldTest, CoverageStartsThreePixelsInFromTheTopLeft)
{
    // One covered pixel at (0, 0): the field peaks at (3, 3).
    const std::vector<unsigned char> dot = {255, 0, 0, 0};
    const std::vector<unsigned char> field = makeDistanceField(dot.data(), 2, 2);
    ASSERT_EQ(field.size(), 8u * 8u);
    size_t peak = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] > field[peak]) {
            peak = i;
        }
    }
    EXPECT_EQ(peak, 3u * 8u + 3u);
    EXPECT_GT(field[peak], 128);
}

TEST(DistanceFieldTest, EdgeDistanceFollowsTheCoverageAcrossThePixel)
{
    // Axis-aligned edges: half a pixel minus the coverage.
    EXPECT_DOUBLE_EQ(engine::edgeDistance(1.0, 0.0, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(engine::edgeDistance(0.0, 1.0, 0.5), 0.0);
    // A diagonal edge through the centre of a half-covered pixel.
    EXPECT_NEAR(engine::edgeDistance(1.0, 1.0, 0.5), 0.0, 1e-12);
    // Nearly empty corner: further from the centre than a straight edge would be.
    EXPECT_GT(engine::edgeDistance(1.0, 1.0, 0.01), engine::edgeDistance(1.0, 0.0, 0.01));
}

} // namespace
