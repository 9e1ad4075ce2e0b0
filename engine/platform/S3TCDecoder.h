#pragma once

#include <cstdint>

namespace engine {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Bytes of encoded blocks that decodeS3TC reads for a level of width x height.
int64_t s3tcEncodedSize(int width, int height, S3TCDecodeFlag flag);

// Decodes the whole 4 x 4 blocks of a level into width x height RGBA words (byte 0 red,
// byte 3 alpha in memory). Pixels of partial blocks at the right and bottom are left
// as they were: the caller zero-fills the output. encodeData must hold
// s3tcEncodedSize bytes.
void decodeS3TC(const uint8_t* encodeData, uint32_t* decodeData, int width, int height, S3TCDecodeFlag flag);

// One 8-byte colour block into 16 words; alpha of the table entries comes from the kind.
void decodeS3TCBlock(const uint8_t* block, uint32_t pixels[16], S3TCDecodeFlag flag);

// 8-byte alpha blocks, shared with ATC: they set byte 3 of the 16 words.
void decodeExplicitAlphaBlock(const uint8_t* block, uint32_t pixels[16]);
void decodeInterpolatedAlphaBlock(const uint8_t* block, uint32_t pixels[16]);

} // namespace engine
