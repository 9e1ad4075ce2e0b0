#pragma once

#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

// Splits "{a,b}" into its two pieces (not trimmed). False, with pieces left empty,
// unless the text holds exactly one brace pair with two non-empty pieces inside.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);

// "{x,y}"; Vec2::ZERO when the text does not parse.
Vec2 pointFromString(const std::string& text);
// "{w,h}"; Size::ZERO when the text does not parse.
Size sizeFromString(const std::string& text);
// "{{x,y},{w,h}}"; Rect::ZERO when the text does not parse.
Rect rectFromString(const std::string& text);

} // namespace engine
