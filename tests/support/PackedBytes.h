#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// zlib window bits for deflated: a zlib stream, or the same wrapped as gzip.
constexpr int ZLIB_STREAM = 15;
constexpr int GZIP_STREAM = 15 + 16;

// The bytes deflated at the best compression into a zlib or gzip stream.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& bytes, int windowBits);
// Standard base64 with padding.
std::string base64Text(const std::vector<uint8_t>& bytes);
// The whole file, empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

} // namespace testsupport
