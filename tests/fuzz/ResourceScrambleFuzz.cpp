// libFuzzer target: any bytes as a file read through FileUtils' unscrambling. A file
// with the scramble header comes back as its body in plain order, which scrambles
// back into the same file; any bytes scrambled and unscrambled are themselves again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/ResourceScramble.h"

using engine::ResourceScramble;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (bytes == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::memcpy(bytes, data, size);
    }
    auto count = static_cast<ssize_t>(size);
    const bool scrambled = ResourceScramble::hasHeader(data, size);
    unsigned char* plain = engine::FileUtils::unscrambleData(bytes, &count);
    if (!scrambled) {
        if (plain != bytes || count != static_cast<ssize_t>(size)) {
            __builtin_trap();
        }
    } else {
        if (plain == nullptr || count != static_cast<ssize_t>(size - ResourceScramble::kHeaderSize)) {
            __builtin_trap();
        }
        std::vector<unsigned char> again(size);
        ResourceScramble::scramble(plain, static_cast<size_t>(count), data[3], again.data());
        if (again[0] != data[0] || again[1] != data[1] || again[3] != data[3]
            || std::memcmp(again.data() + ResourceScramble::kHeaderSize, data + ResourceScramble::kHeaderSize,
                   static_cast<size_t>(count)) != 0) {
            __builtin_trap();
        }
    }
    std::free(plain);

    // The other way round: the input as a body, under the interleave and a plain mode.
    for (const unsigned char mode : {ResourceScramble::kModeInterleave, static_cast<unsigned char>(0)}) {
        std::vector<unsigned char> packed(size + ResourceScramble::kHeaderSize);
        ResourceScramble::scramble(data, size, mode, packed.data());
        if (!ResourceScramble::hasHeader(packed.data(), packed.size()) && size > 0) {
            __builtin_trap();
        }
        std::vector<unsigned char> back(size);
        ResourceScramble::unscramble(packed.data() + ResourceScramble::kHeaderSize, size, mode, back.data());
        if (size > 0 && std::memcmp(back.data(), data, size) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
