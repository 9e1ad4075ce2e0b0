/*
 * Parses points, sizes and rectangles from brace notation. bracedPair does the shared work,
 * finding two pieces as views into the caller's text; readFloat turns each into a number. A
 * rectangle is first cut into its point half and size half, and each half goes through bracedPair.
 * Text that does not fit the shape gives the ZERO value, so callers cannot tell it from real
 * zeros.
 */
#include "engine/core/GeometryParsers.h"

#include <string_view>

#include "engine/core/NumberUtils.h"

namespace engine {
namespace {

// Pieces are short: the copy that ends one with a zero byte stays in the string itself.
float readFloat(std::string_view text)
{
    // atof needs a terminated string, which a view into longer text is not.
    return static_cast<float>(utils::atof(std::string(text).c_str()));
}

// The two pieces of the first "{a,b}" in text, without copying: false unless the first
// brace pair holds no brace and exactly two non-empty pieces.
bool bracedPair(std::string_view text, std::string_view& first, std::string_view& second)
{
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return false;
    }
    // For "{1,2}" the braces are at 0 and 4, so inner is "1,2" and the comma at 1 gives "1" and
    // "2".
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string_view::npos) {
        return false;
    }
    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos) {
        return false;
    }
    first = inner.substr(0, comma);
    second = inner.substr(comma + 1);
    return !first.empty() && !second.empty();
}

} // namespace

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces)
{
    pieces.clear();
    std::string_view first;
    std::string_view second;
    if (!bracedPair(text, first, second)) {
        return false;
    }
    pieces = {std::string(first), std::string(second)};
    return true;
}

Vec2 pointFromString(const std::string& text)
{
    std::string_view x;
    std::string_view y;
    return bracedPair(text, x, y) ? Vec2(readFloat(x), readFloat(y)) : Vec2::ZERO;
}

Size sizeFromString(const std::string& text)
{
    std::string_view width;
    std::string_view height;
    return bracedPair(text, width, height) ? Size(readFloat(width), readFloat(height)) : Size::ZERO;
}

Rect rectFromString(const std::string& text)
{
    const std::string_view whole(text);
    const size_t open = whole.find('{');
    size_t close = whole.find('}');
    // Moves on to the third closing brace, which ends the outer pair: in "{{1,2},{3,4}}" they sit
    // at 5, 11 and 12, so content becomes "{1,2},{3,4}".
    for (int extra = 0; extra < 2 && close != std::string_view::npos; ++extra) {
        close = whole.find('}', close + 1);
    }
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return Rect::ZERO;
    }
    const std::string_view content = whole.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string_view::npos) {
        return Rect::ZERO;
    }
    // Searching from the point's closing brace skips the comma inside the point; in the example it
    // finds index 5, between the halves.
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string_view::npos) {
        return Rect::ZERO;
    }
    std::string_view x;
    std::string_view y;
    std::string_view width;
    std::string_view height;
    if (!bracedPair(content.substr(0, comma), x, y) || !bracedPair(content.substr(comma + 1), width, height)) {
        return Rect::ZERO;
    }
    return Rect(readFloat(x), readFloat(y), readFloat(width), readFloat(height));
}

} // namespace engine
