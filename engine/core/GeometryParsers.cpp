#include "engine/core/GeometryParsers.h"

#include "engine/core/NumberUtils.h"

namespace engine {
namespace {

float readFloat(const std::string& text)
{
    return static_cast<float>(utils::atof(text.c_str()));
}

std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces)
{
    pieces.clear();
    if (text.empty()) {
        return false;
    }
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    const std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }
    std::vector<std::string> split = splitAtCommas(inner);
    if (split.size() != 2 || split[0].empty() || split[1].empty()) {
        return false;
    }
    pieces = std::move(split);
    return true;
}

Vec2 pointFromString(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) {
        return Vec2::ZERO;
    }
    return Vec2(readFloat(pieces[0]), readFloat(pieces[1]));
}

Size sizeFromString(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) {
        return Size::ZERO;
    }
    return Size(readFloat(pieces[0]), readFloat(pieces[1]));
}

Rect rectFromString(const std::string& text)
{
    if (text.empty()) {
        return Rect::ZERO;
    }
    const size_t open = text.find('{');
    size_t close = text.find('}');
    for (int extra = 0; extra < 2 && close != std::string::npos; ++extra) {
        close = text.find('}', close + 1);
    }
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return Rect::ZERO;
    }
    const std::string content = text.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) {
        return Rect::ZERO;
    }
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) {
        return Rect::ZERO;
    }
    std::vector<std::string> point;
    std::vector<std::string> size;
    if (!splitBracedPair(content.substr(0, comma), point) || !splitBracedPair(content.substr(comma + 1), size)) {
        return Rect::ZERO;
    }
    return Rect(readFloat(point[0]), readFloat(point[1]), readFloat(size[0]), readFloat(size[1]));
}

} // namespace engine
