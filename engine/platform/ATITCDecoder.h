#pragma once

#include <cstdint>

namespace engine {

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Bytes of encoded blocks that decodeATITC reads for a level of width x height.
int64_t atitcEncodedSize(int width, int height, ATITCDecodeFlag flag);

// Decodes the whole 4 x 4 blocks of a level into width x height RGBA words (byte 0 red,
// byte 3 alpha in memory); partial edge blocks are left as they were (the caller
// zero-fills). encodeData must hold atitcEncodedSize bytes.
void decodeATITC(const uint8_t* encodeData, uint32_t* decodeData, int width, int height, ATITCDecodeFlag flag);

// One 8-byte ATC colour block into 16 words.
void decodeATITCBlock(const uint8_t* block, uint32_t pixels[16], ATITCDecodeFlag flag);

} // namespace engine
