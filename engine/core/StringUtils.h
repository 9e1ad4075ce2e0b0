#pragma once

#include <cstdarg>
#include <string>

namespace engine {

// Size of the scratch buffer of formatted texts; results keep one byte less.
constexpr size_t kMaxStringLength = 100 * 1024;

// printf-style formatting; the result is cut at kMaxStringLength - 1 bytes.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same with a va_list; false (and an empty result) when the buffer cannot be had.
bool formatStringV(std::string& out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

} // namespace engine
