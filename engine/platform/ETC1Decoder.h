#pragma once

#include <cstdint>

namespace engine {

// Size of the PKM header in front of ETC1 blocks.
constexpr int kPKMHeaderSize = 16;

// Bytes of 8-byte blocks that cover a width x height image (padded to whole blocks).
int64_t etc1EncodedSize(int width, int height);

// Decodes the blocks of a width x height image into pixelSize-byte pixels (3: R, G, B;
// 2: little-endian RGB565) at the given row stride, clipped at the image's edges.
// pIn must hold etc1EncodedSize bytes. 0 on success, -1 for another pixel size.
int decodeETC1Image(const uint8_t* pIn, uint8_t* pOut, int width, int height, int pixelSize, int stride);

// One 8-byte block into 4 x 4 pixels of 3 bytes, row after row.
void decodeETC1Block(const uint8_t* pIn, uint8_t* pOut);

// Header tests: each reads kPKMHeaderSize bytes.
bool isValidPKMHeader(const uint8_t* header);
int getPKMWidth(const uint8_t* header);
int getPKMHeight(const uint8_t* header);

} // namespace engine
