#pragma once

namespace testsupport {

// The game's font as the bundle ships it (face 0 of Debian's WenQuanYi Micro Hei
// collection, copied into resources/fonts/ by the build). Text tests pin this file.
constexpr const char* kGameFontFile = "fonts/wqy-microhei.ttc";
constexpr const char* kGameFontFamily = "WenQuanYi Micro Hei";

} // namespace testsupport
