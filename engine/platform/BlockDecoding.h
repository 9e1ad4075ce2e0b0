#pragma once

// Helpers shared by the S3TC and ATC block decoders.

#include <cstdint>

namespace engine {
namespace blockdecoding {

inline uint32_t readLE16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

inline uint32_t readLE32(const uint8_t* p)
{
    return readLE16(p) | (readLE16(p + 2) << 16);
}

inline uint64_t readLE64(const uint8_t* p)
{
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

inline uint32_t channel(uint32_t word, int index)
{
    return (word >> (8 * index)) & 0xFF;
}

// Per colour channel (bytes 0 to 2): (a + b) / 2. Alpha is left 0.
inline uint32_t halfway(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        out |= ((channel(a, i) + channel(b, i)) / 2) << (8 * i);
    }
    return out;
}

// Per colour channel: (2a + b) / 3, with 21/64 standing for one third. Alpha is left 0.
inline uint32_t third(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        out |= (((2 * channel(a, i) + channel(b, i)) * 21) >> 6) << (8 * i);
    }
    return out;
}

// Sixteen 2-bit indices, pixel (x, y) at bits 2 * (4y + x).
inline void applyColourIndices(uint32_t indices, const uint32_t table[4], uint32_t pixels[16])
{
    for (int i = 0; i < 16; ++i) {
        pixels[i] = table[(indices >> (2 * i)) & 0x3];
    }
}

// Whole 4 x 4 blocks of a level; partial blocks at the edges are not stored.
inline int64_t wholeBlockCount(int width, int height)
{
    if (width < 4 || height < 4) {
        return 0;
    }
    return static_cast<int64_t>(width / 4) * (height / 4);
}

// Runs decodeBlock(alphaBlock, colourBlock, pixels) for every whole block, row of
// blocks after row of blocks, and copies the 16 pixels to their place in the output.
// With an alpha block each block is 8 alpha bytes followed by 8 colour bytes.
template <class DecodeBlock>
void forEachBlock(const uint8_t* encoded, uint32_t* out, int width, int height, bool hasAlphaBlock,
    DecodeBlock decodeBlock)
{
    const int blockBytes = hasAlphaBlock ? 16 : 8;
    const int blocksAcross = width / 4;
    const int blocksDown = height / 4;
    uint32_t pixels[16];
    for (int i = 0; i < blocksDown; ++i) {
        for (int j = 0; j < blocksAcross; ++j) {
            const uint8_t* alphaBlock = hasAlphaBlock ? encoded : nullptr;
            const uint8_t* colourBlock = hasAlphaBlock ? encoded + 8 : encoded;
            decodeBlock(alphaBlock, colourBlock, pixels);
            for (int y = 0; y < 4; ++y) {
                uint32_t* row = out + static_cast<int64_t>(4 * i + y) * width + 4 * j;
                for (int x = 0; x < 4; ++x) {
                    row[x] = pixels[4 * y + x];
                }
            }
            encoded += blockBytes;
        }
    }
}

} // namespace blockdecoding
} // namespace engine
