/*
 * Runs tables of text through the parsers for braced numbers. splitBracedPair cuts a pair into two
 * raw pieces, pointFromString and sizeFromString turn a pair into floats, and rectFromString reads
 * two pairs inside outer braces. Text that doesn't fit gives false from the first and zeros from
 * the others, so a caller of those can't tell bad text from a real zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GeometryParsers.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

TEST(GeometryParsersTest, SplitBracedPair)
{
    // Pieces keep their inner spaces, and text outside the braces is ignored. A missing or nested
    // brace, an empty piece, or any number of pieces other than two makes the split fail.
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::string> pieces;
    } const cases[] = {
        {"{3.5,-2}", true, {"3.5", "-2"}},
        {"{ 1 , 2 }", true, {" 1 ", " 2 "}},
        {"x{1,2}y", true, {"1", "2"}},
        {"", false, {}},
        {"{}", false, {}},
        {"{1,2,3}", false, {}},
        {"{1,}", false, {}},
        {"{,1}", false, {}},
        {"{1}", false, {}},
        {"1,2", false, {}},
        {"{1,2", false, {}},
        {"}1,2{", false, {}},
        {"{{1,2}}", false, {}},
    };
    for (const Case& c : cases) {
        // The old entry shows that the output is replaced on success and emptied on failure.
        std::vector<std::string> pieces{"stale"};
        EXPECT_EQ(engine::splitBracedPair(c.text, pieces), c.ok) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(GeometryParsersTest, PointAndSizeFromString)
{
    // Conversion takes the leading number of each piece: "1e2" gives 100, and "4abc" gives 4 with
    // the letters ignored.
    struct Case {
        std::string text;
        float x;
        float y;
    } const cases[] = {
        {"{3.5,-2}", 3.5f, -2.0f},
        {"{ 1 , 2 }", 1.0f, 2.0f},
        {"{1.123456789,2}", 1.1234567f, 2.0f},
        {"{1e2,4abc}", 100.0f, 4.0f},
        {"{1,2,3}", 0.0f, 0.0f},
        {"{1,}", 0.0f, 0.0f},
        {"{}", 0.0f, 0.0f},
        {"1,2", 0.0f, 0.0f},
        {"{{1,2}}", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // One table serves both parsers, with x standing for the width and y for the height.
        const Vec2 point = engine::pointFromString(c.text);
        EXPECT_EQ(point.x, c.x) << c.text;
        EXPECT_EQ(point.y, c.y) << c.text;
        const Size size = engine::sizeFromString(c.text);
        EXPECT_EQ(size.width, c.x) << c.text;
        EXPECT_EQ(size.height, c.y) << c.text;
    }
    // Digits past the seventh decimal are dropped before conversion, not rounded.
    EXPECT_NE(engine::pointFromString("{1.12345679,0}").x, 1.12345679f);
}

TEST(GeometryParsersTest, RectFromString)
{
    // One bad part zeroes the whole rect: "{{1,2},{3}}" does not keep the origin (1,2). Spaces
    // around the numbers and between the pairs are accepted.
    struct Case {
        std::string text;
        Rect expected;
    } const cases[] = {
        {"{{1,2},{3,4}}", Rect(1.0f, 2.0f, 3.0f, 4.0f)},
        {"{{-1.5, 2},{ 30 ,40.25}}", Rect(-1.5f, 2.0f, 30.0f, 40.25f)},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1},{3,4}}", Rect::ZERO},
        {"", Rect::ZERO},
        {"1,2,3,4", Rect::ZERO},
        {"}}}{", Rect::ZERO},
        {"{1,2}", Rect::ZERO},
    };
    for (const Case& c : cases) {
        const Rect r = engine::rectFromString(c.text);
        EXPECT_EQ(r.origin, c.expected.origin) << c.text;
        EXPECT_EQ(r.size.width, c.expected.size.width) << c.text;
        EXPECT_EQ(r.size.height, c.expected.size.height) << c.text;
    }
}

} // namespace
