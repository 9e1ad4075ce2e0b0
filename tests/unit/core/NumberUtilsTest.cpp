/*
 * Checks rounding up to a power of two and the engine's own text-to-double conversion against
 * tables of inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/NumberUtils.h"

namespace {

TEST(NumberUtilsTest, NextPowerOfTwo)
{
    const int inputs[] = {0, 1, 2, 3, 4, 5, 512, 513, 1000, 1 << 30, -5, (1 << 30) + 1};
    // Exact powers map to themselves. Negatives and values past 1 << 30 give 0, because the next
    // power, 1 << 31, does not fit an int.
    const int expected[] = {0, 1, 2, 4, 4, 8, 512, 1024, 1024, 1 << 30, 0, 0};
    for (size_t i = 0; i < std::size(inputs); ++i) {
        EXPECT_EQ(engine::engNextPOT(inputs[i]), expected[i]) << inputs[i];
    }
}

TEST(NumberUtilsTest, AtofKeepsSevenFractionCharacters)
{
    struct Case {
        const char* text;
        double value;
    };
    // The cut counts characters, not digits: the long "e3" row loses its exponent, while in
    // "1.5e3" it still lies within the seven.
    const Case cases[] = {
        {"3.14159265358979", 3.1415926},
        {"12", 12.0},
        {"12.5", 12.5},
        {"abc", 0.0},
        {"1.123456789e3", 1.1234567},
        {"1.5e3", 1500.0},
        {"-0.25", -0.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(engine::utils::atof(c.text), c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(engine::utils::atof(nullptr), 0.0);
}

TEST(NumberUtilsTest, AtofReadsOnlyTheFirst255Characters)
{
    // 254 digits of '0', then '7' at position 254 (kept), then '9' (dropped).
    const std::string text = std::string(254, '0') + "79";
    EXPECT_DOUBLE_EQ(engine::utils::atof(text.c_str()), 7.0);
}

} // namespace
