/*
 * Decodes DXT1, DXT3 and DXT5 blocks to RGBA words. decodeS3TC walks the blocks and decodes the
 * colours of each one first; for DXT3 and DXT5 an alpha decoder then replaces byte 3 and keeps the
 * colour. That order matters, because the colour step leaves alpha unset for those two kinds.
 */
#include "engine/platform/S3TCDecoder.h"

#include "engine/platform/BlockDecoding.h"

namespace engine {

namespace {

// RGB565 to bytes 0 (red) to 2 (blue) of a word; red and blue get no low-bit fill.
uint32_t expand565(uint32_t c)
{
    const uint32_t red = ((c >> 11) & 0x1F) << 3;
    const uint32_t green6 = (c >> 5) & 0x3F;
    // Green repeats its top bits, so 63 becomes 255, while a red or blue of 31 stops at 248.
    const uint32_t green = (green6 << 2) | (green6 >> 4);
    const uint32_t blue = (c & 0x1F) << 3;
    return red | (green << 8) | (blue << 16);
}

} // namespace

int64_t s3tcEncodedSize(int width, int height, S3TCDecodeFlag flag)
{
    const int64_t blockBytes = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    return blockdecoding::wholeBlockCount(width, height) * blockBytes;
}

void decodeS3TCBlock(const uint8_t* block, uint32_t pixels[16], S3TCDecodeFlag flag)
{
    const uint32_t c0 = blockdecoding::readLE16(block);
    const uint32_t c1 = blockdecoding::readLE16(block + 2);
    const uint32_t alpha = flag == S3TCDecodeFlag::DXT1 ? 0xFF000000u : 0u;

    uint32_t table[4];
    table[0] = expand565(c0) | alpha;
    table[1] = expand565(c1) | alpha;
    // In DXT1 the order of the endpoints picks the mode: c0 <= c1 gives one blend and a fully
    // transparent entry. DXT3 and DXT5 use two blends in either order.
    if (flag == S3TCDecodeFlag::DXT1 && c0 <= c1) {
        table[2] = blockdecoding::halfway(table[0], table[1]) | alpha;
        table[3] = 0;
    } else {
        table[2] = blockdecoding::third(table[0], table[1]) | alpha;
        table[3] = blockdecoding::third(table[1], table[0]) | alpha;
    }
    blockdecoding::applyColourIndices(blockdecoding::readLE32(block + 4), table, pixels);
}

void decodeExplicitAlphaBlock(const uint8_t* block, uint32_t pixels[16])
{
    uint64_t bits = blockdecoding::readLE64(block);
    for (int i = 0; i < 16; ++i) {
        // Multiplying by 17 spreads 4 bits over the whole range: 8 becomes 136 and 15 becomes 255.
        const uint32_t alpha = static_cast<uint32_t>(bits & 0xF) * 17;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alpha << 24);
        bits >>= 4;
    }
}

void decodeInterpolatedAlphaBlock(const uint8_t* block, uint32_t pixels[16])
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint32_t table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // A larger first endpoint gives six blends: for 210 and 0 the first is 6 * 210 / 7 = 180.
    // Otherwise there are four blends, plus fixed entries for 0 and 255.
    if (a0 > a1) {
        for (uint32_t k = 1; k <= 6; ++k) {
            table[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        }
    } else {
        for (uint32_t k = 1; k <= 4; ++k) {
            table[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        }
        table[6] = 0;
        table[7] = 255;
    }
    // Drops the two endpoint bytes, leaving 48 bits: 3 for each of the 16 pixels.
    uint64_t bits = blockdecoding::readLE64(block) >> 16;
    for (int i = 0; i < 16; ++i) {
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (table[bits & 0x7] << 24);
        bits >>= 3;
    }
}

void decodeS3TC(const uint8_t* encodeData, uint32_t* decodeData, int width, int height, S3TCDecodeFlag flag)
{
    const bool hasAlphaBlock = flag != S3TCDecodeFlag::DXT1;
    blockdecoding::forEachBlock(encodeData, decodeData, width, height, hasAlphaBlock,
        [flag](const uint8_t* alphaBlock, const uint8_t* colourBlock, uint32_t pixels[16]) {
            decodeS3TCBlock(colourBlock, pixels, flag);
            if (flag == S3TCDecodeFlag::DXT3) {
                decodeExplicitAlphaBlock(alphaBlock, pixels);
            } else if (flag == S3TCDecodeFlag::DXT5) {
                decodeInterpolatedAlphaBlock(alphaBlock, pixels);
            }
        });
}

} // namespace engine
