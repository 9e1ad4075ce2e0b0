/*
 * Adds and undoes the scrambling of resources. Both directions share one walk over index pairs and
 * differ only in which side they write, so a change to the walk keeps them inverse to each other.
 */
#include "engine/platform/ResourceScramble.h"

#include <cstring>

namespace engine {

namespace {

// Calls visit(plainIndex, storedIndex) for every byte of the interleave.
template <typename Visit>
void forEachInterleaved(size_t size, Visit visit)
{
    // The size need not be a multiple of the stride: for 10 bytes the stored order is 0, 8, 1, 9,
    // 2, 3, 4, 5, 6, 7.
    size_t stored = 0;
    for (size_t column = 0; column < ResourceScramble::kStride; ++column) {
        for (size_t plain = column; plain < size; plain += ResourceScramble::kStride) {
            visit(plain, stored++);
        }
    }
}

} // namespace

bool ResourceScramble::hasHeader(const unsigned char* bytes, size_t size)
{
    return bytes != nullptr && size > kHeaderSize && bytes[0] == kMarker0 && bytes[1] == kMarker1;
}

void ResourceScramble::scramble(const unsigned char* body, size_t size, unsigned char mode, unsigned char* out)
{
    out[0] = kMarker0;
    out[1] = kMarker1;
    out[2] = 0;
    out[3] = mode;
    unsigned char* stored = out + kHeaderSize;
    // An empty body gives just the header, without body being touched.
    if (size == 0) {
        return;
    }
    if (mode != kModeInterleave) {
        std::memcpy(stored, body, size);
        return;
    }
    forEachInterleaved(size, [&](size_t plain, size_t index) { stored[index] = body[plain]; });
}

// Here body starts after the header, and out must be a separate buffer.
void ResourceScramble::unscramble(const unsigned char* body, size_t size, unsigned char mode, unsigned char* out)
{
    if (size == 0) {
        return;
    }
    if (mode != kModeInterleave) {
        std::memcpy(out, body, size);
        return;
    }
    forEachInterleaved(size, [&](size_t plain, size_t index) { out[plain] = body[index]; });
}

} // namespace engine
