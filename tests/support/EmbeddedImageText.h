#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class Packing { GZIP, ZLIB, NONE };

// Bytes as a particle list embeds an image file: packed (gzip by default), then base64.
std::string embeddedImageText(const std::vector<uint8_t>& fileBytes, Packing packing = Packing::GZIP);

// The whole file, empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

} // namespace testsupport
