/*
 * Rounds integers up to powers of two and reads decimal text with a shortened fraction.
 */
#include "engine/core/NumberUtils.h"

#include <cstdlib>
#include <cstring>

namespace engine {

int engNextPOT(int x)
{
    constexpr int kLargestPower = 1 << 30;
    if (x <= 0 || x > kLargestPower) {
        return 0;
    }
    // Subtracting one first keeps exact powers: 8 becomes 7, fills to 7 and returns 8, while 5
    // becomes 4, fills to 7 and also gives 8.
    unsigned int y = static_cast<unsigned int>(x) - 1;
    y |= y >> 1;
    y |= y >> 2;
    y |= y >> 4;
    y |= y >> 8;
    y |= y >> 16;
    return static_cast<int>(y + 1);
}

namespace utils {

double atof(const char* text)
{
    constexpr size_t kBufferSize = 256;
    constexpr size_t kKeptFraction = 7;
    if (text == nullptr) {
        return 0.0;
    }
    char buffer[kBufferSize];
    std::strncpy(buffer, text, kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';

    char* dot = std::strchr(buffer, '.');
    if (dot != nullptr) {
        const size_t position = static_cast<size_t>(dot - buffer);
        if (position + kKeptFraction + 1 <= kBufferSize - 1) {
            // "1.23456789" is cut to "1.2345678"; the check above keeps this write inside the
            // buffer.
            dot[kKeptFraction + 1] = '\0';
        }
    }
    return std::atof(buffer);
}

} // namespace utils
} // namespace engine
