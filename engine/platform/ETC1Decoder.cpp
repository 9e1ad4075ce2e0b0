/*
 * Decodes ETC1 images and reads the fields of a PKM header. decodeETC1Image takes the 8-byte
 * blocks row by row; decodeETC1Block expands each into a 4 x 4 RGB scratch block, one half at a
 * time, by adding a signed modifier to that half's base colour, and storePixel writes the visible
 * pixels as RGB888 or RGB565. The header functions read fixed offsets up to byte 15, so the header
 * pointer must have 16 readable bytes behind it.
 */
#include "engine/platform/ETC1Decoder.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The row is the half's table number, the column the pixel's low index bit; the high bit only
// flips the sign.
constexpr int kModifierTable[8][2] = {
    {2, 8},
    {5, 17},
    {9, 29},
    {13, 42},
    {18, 60},
    {24, 80},
    {33, 106},
    {47, 183},
};

constexpr char kPKMMagic[] = "PKM 10";

int readBE16(const uint8_t* p)
{
    return (p[0] << 8) | p[1];
}

int paddedSize(int size)
{
    return (size + 3) & ~3;
}

uint8_t clampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

int expand4(int value)
{
    return (value << 4) | value;
}

int expand5(int value)
{
    // The top bits refill the low ones, so that 31 becomes 255 and not 248; 16 becomes 132.
    return (value << 3) | (value >> 2);
}

// A 3-bit two's-complement difference.
int signed3(int value)
{
    return (value & 4) ? value - 8 : value;
}

struct BaseColours {
    int first[3];
    int second[3];
};

BaseColours readBaseColours(const uint8_t* pIn, bool differential)
{
    BaseColours colours{};
    for (int c = 0; c < 3; ++c) {
        if (differential) {
            const int base = pIn[c] >> 3;
            colours.first[c] = expand5(base);
            // The sum wraps within five bits: byte 0x0D has base 1 and difference -3, so -2
            // becomes 30 and expands to 247.
            colours.second[c] = expand5((base + signed3(pIn[c] & 7)) & 0x1F);
        } else {
            colours.first[c] = expand4(pIn[c] >> 4);
            colours.second[c] = expand4(pIn[c] & 0xF);
        }
    }
    return colours;
}

// One half of a block: 2 x 4 pixels (side by side) or 4 x 2 (flipped, stacked).
void decodeETC1Subblock(uint8_t* pOut, const int base[3], int table, uint32_t low, bool flipped, bool second)
{
    const int xStart = (!flipped && second) ? 2 : 0;
    const int yStart = (flipped && second) ? 2 : 0;
    const int xEnd = flipped ? 4 : xStart + 2;
    const int yEnd = flipped ? yStart + 2 : 4;
    for (int y = yStart; y < yEnd; ++y) {
        for (int x = xStart; x < xEnd; ++x) {
            // Indices run down the columns: pixel (1, 2) has its low bit at 6 and its high bit at
            // 22.
            const int bit = x * 4 + y;
            const int lsb = (low >> bit) & 1;
            const int msb = (low >> (bit + 16)) & 1;
            int delta = kModifierTable[table][lsb];
            if (msb) {
                delta = -delta;
            }
            uint8_t* pixel = pOut + 3 * (y * 4 + x);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = clampByte(base[c] + delta);
            }
        }
    }
}

void storePixel(const uint8_t* rgb, uint8_t* out, int pixelSize)
{
    if (pixelSize == 3) {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        return;
    }
    // RGB (255, 128, 8) packs to 0xFC01 and is stored low byte first, 0x01 then 0xFC.
    const unsigned word = ((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3);
    out[0] = static_cast<uint8_t>(word & 0xFF);
    out[1] = static_cast<uint8_t>(word >> 8);
}

} // namespace

int64_t etc1EncodedSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Partial blocks count in full: 5 x 5 pixels need 2 x 2 blocks, 32 bytes.
    return static_cast<int64_t>(paddedSize(width) / 4) * (paddedSize(height) / 4) * 8;
}

void decodeETC1Block(const uint8_t* pIn, uint8_t* pOut)
{
    const bool differential = (pIn[3] & 2) != 0;
    const bool flipped = (pIn[3] & 1) != 0;
    const int table1 = (pIn[3] >> 5) & 7;
    const int table2 = (pIn[3] >> 2) & 7;
    const uint32_t low = (static_cast<uint32_t>(pIn[4]) << 24) | (static_cast<uint32_t>(pIn[5]) << 16)
        | (static_cast<uint32_t>(pIn[6]) << 8) | pIn[7];
    const BaseColours colours = readBaseColours(pIn, differential);
    decodeETC1Subblock(pOut, colours.first, table1, low, flipped, false);
    decodeETC1Subblock(pOut, colours.second, table2, low, flipped, true);
}

int decodeETC1Image(const uint8_t* pIn, uint8_t* pOut, int width, int height, int pixelSize, int stride)
{
    if (pixelSize != 2 && pixelSize != 3) {
        return -1;
    }
    uint8_t block[4 * 4 * 3];
    for (int y = 0; y < height; y += 4) {
        // A height of 6 leaves 2 pixel rows for the second row of blocks; each block is still
        // decoded whole and pIn moves on by 8.
        const int rows = std::min(4, height - y);
        for (int x = 0; x < width; x += 4) {
            const int columns = std::min(4, width - x);
            decodeETC1Block(pIn, block);
            pIn += 8;
            for (int by = 0; by < rows; ++by) {
                // stride counts bytes per output row; the 64-bit products keep large images from
                // overflowing int.
                uint8_t* out = pOut + static_cast<int64_t>(y + by) * stride + static_cast<int64_t>(x) * pixelSize;
                for (int bx = 0; bx < columns; ++bx) {
                    storePixel(block + 3 * (by * 4 + bx), out + bx * pixelSize, pixelSize);
                }
            }
        }
    }
    return 0;
}

bool isValidPKMHeader(const uint8_t* header)
{
    if (std::memcmp(header, kPKMMagic, 6) != 0 || readBE16(header + 6) != 0) {
        return false;
    }
    const int paddedWidth = readBE16(header + 8);
    const int paddedHeight = readBE16(header + 10);
    const int width = readBE16(header + 12);
    const int height = readBE16(header + 14);
    // Padding may add at most 3: width 5 passes with 8 and fails with 12.
    return paddedWidth >= width && paddedWidth - width < 4 && paddedHeight >= height && paddedHeight - height < 4;
}

int getPKMWidth(const uint8_t* header)
{
    return readBE16(header + 12);
}

int getPKMHeight(const uint8_t* header)
{
    return readBE16(header + 14);
}

} // namespace engine
