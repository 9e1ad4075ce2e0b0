#pragma once

#include <cstddef>

namespace engine {

// The engine's resource scrambling: a 4-byte header (0x78 0x90, a free byte, the
// mode) followed by the body. Mode 1 stores the body as a keyless interleave: the
// bytes at positions 0, 8, 16... first, then 1, 9, 17... and so on up to column 7.
// Any other mode stores the body as it is. Tools that scramble resources use
// scramble; FileUtils::unscrambleData undoes it.
class ResourceScramble {
public:
    static constexpr unsigned char kMarker0 = 0x78;
    static constexpr unsigned char kMarker1 = 0x90;
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kStride = 8;
    static constexpr unsigned char kModeInterleave = 1;

    // True when the bytes start with a scramble header and hold at least one more byte.
    static bool hasHeader(const unsigned char* bytes, size_t size);
    // Writes header + body (size + kHeaderSize bytes) to out.
    static void scramble(const unsigned char* body, size_t size, unsigned char mode, unsigned char* out);
    // Writes the body of the mode back in its plain order (size bytes) to out.
    static void unscramble(const unsigned char* body, size_t size, unsigned char mode, unsigned char* out);
};

} // namespace engine
