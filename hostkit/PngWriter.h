#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

// Writes RGBA rows (top row first) as an 8-bit RGBA PNG; false and a log line on failure,
// including a disk that fills up before the file is closed. A regular file left
// half-written is removed.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace hostkit
