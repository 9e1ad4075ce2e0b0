#pragma once

#include <cstddef>

namespace engine {

// The PNG of the statistics display's digit strip, built into the program: one row of
// 12 x 32 cells with the characters from "." upwards in code order.
extern const unsigned char kStatsImagePng[];
extern const size_t kStatsImagePngSize;

} // namespace engine
