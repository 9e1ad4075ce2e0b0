/*
 * Turns ATC blocks into RGBA words. decodeATITC lets forEachBlock walk the level and hand each
 * block to a lambda, which decodes the colours through decodeATITCBlock and then, for the two
 * flags with alpha, runs an S3TC alpha decoder on the same 16 pixels. The colour half must come
 * first because it overwrites whole words, alpha byte included.
 */
#include "engine/platform/ATITCDecoder.h"

#include "engine/platform/BlockDecoding.h"
#include "engine/platform/S3TCDecoder.h"

namespace engine {

namespace {

// The first colour: mode bit 15, then red 14-10, green 9-5, blue 4-0. Green is widened
// to six bits with bit 4 as its lowest bit, like the hardware's 555-to-565 step.
uint32_t expandFirstColour(uint32_t c)
{
    const uint32_t red = ((c >> 10) & 0x1F) << 3;
    // Full green with blue 0, c = 0x03E0, gives 0xF8 | 3 = 251, while red and blue are only
    // shifted, so 31 becomes 248.
    const uint32_t green = (((c >> 4) & 0x3F) << 2) | ((c >> 8) & 0x3);
    const uint32_t blue = (c & 0x1F) << 3;
    return red | (green << 8) | (blue << 16);
}

// The second colour is RGB565: red 15-11, green 10-5, blue 4-0.
uint32_t expandSecondColour(uint32_t c)
{
    const uint32_t red = ((c >> 11) & 0x1F) << 3;
    const uint32_t green = (((c >> 5) & 0x3F) << 2) | ((c >> 9) & 0x3);
    const uint32_t blue = (c & 0x1F) << 3;
    return red | (green << 8) | (blue << 16);
}

// c0 minus a quarter of c1, worked on the packed red-blue and green fields.
uint32_t firstMinusQuarterOfSecond(uint32_t c0, uint32_t c1)
{
    const uint32_t redBlue = ((c0 & 0xFF00FFu) - ((c1 & 0xFF00FFu) >> 2)) & 0xFF00FEu;
    const uint32_t green0 = (c0 >> 8) & 0xFF;
    const uint32_t green1 = (c1 >> 8) & 0xFF;
    // The subtraction keeps eight fraction bits and the mask drops them: 101 less a quarter of 65
    // is 84.75 and yields 84.
    const uint32_t green = ((green0 << 8) - (green1 << 6)) & 0xFF00u;
    return redBlue | green;
}

} // namespace

int64_t atitcEncodedSize(int width, int height, ATITCDecodeFlag flag)
{
    const int64_t blockBytes = flag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
    // A 10 x 9 level holds 2 x 2 whole blocks, so 64 bytes with alpha.
    return blockdecoding::wholeBlockCount(width, height) * blockBytes;
}

void decodeATITCBlock(const uint8_t* block, uint32_t pixels[16], ATITCDecodeFlag flag)
{
    const uint32_t raw0 = blockdecoding::readLE16(block);
    const uint32_t c0 = expandFirstColour(raw0);
    const uint32_t c1 = expandSecondColour(blockdecoding::readLE16(block + 2));
    const uint32_t alpha = flag == ATITCDecodeFlag::ATC_RGB ? 0xFF000000u : 0u;

    uint32_t table[4];
    // Bit 15 of the first colour picks the table: clear gives a ramp (red 248 and 0 become 248,
    // 162, 81, 0), set gives zero, c0 less a quarter of c1, c0 and c1.
    if ((raw0 & 0x8000) == 0) {
        table[0] = c0 | alpha;
        table[1] = blockdecoding::third(c0, c1) | alpha;
        table[2] = blockdecoding::third(c1, c0) | alpha;
        table[3] = c1 | alpha;
    } else {
        table[0] = 0;
        table[1] = firstMinusQuarterOfSecond(c0, c1) | alpha;
        table[2] = c0 | alpha;
        table[3] = c1 | alpha;
    }
    blockdecoding::applyColourIndices(blockdecoding::readLE32(block + 4), table, pixels);
}

void decodeATITC(const uint8_t* encodeData, uint32_t* decodeData, int width, int height, ATITCDecodeFlag flag)
{
    const bool hasAlphaBlock = flag != ATITCDecodeFlag::ATC_RGB;
    blockdecoding::forEachBlock(encodeData, decodeData, width, height, hasAlphaBlock,
        [flag](const uint8_t* alphaBlock, const uint8_t* colourBlock, uint32_t pixels[16]) {
            decodeATITCBlock(colourBlock, pixels, flag);
            if (flag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA) {
                decodeExplicitAlphaBlock(alphaBlock, pixels);
            } else if (flag == ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA) {
                decodeInterpolatedAlphaBlock(alphaBlock, pixels);
            }
        });
}

} // namespace engine
