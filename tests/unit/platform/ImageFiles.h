#pragma once

// Builds small image files in memory for the image tests: library formats through
// their encoders, containers byte by byte.

#include <cstdint>
#include <string>
#include <vector>

namespace imagefiles {

using Bytes = std::vector<uint8_t>;

// PNG of any colour type and depth; samples are given per row as the PNG stores them
// (16-bit samples big-endian). Palette entries are RGB triples; trns as the tRNS chunk.
struct PngRecipe {
    int width = 0;
    int height = 0;
    int colourType = 0;
    int bitDepth = 8;
    Bytes samples;
    Bytes palette;
    Bytes trns;
    int greyTransparent = -1;
};
Bytes encodePng(const PngRecipe& recipe);
Bytes rgbaPng(int width, int height, const Bytes& rgba);

// JPEG of 1 (grey) or 3 (RGB) components at quality 100.
Bytes encodeJpeg(int width, int height, int components, const Bytes& samples);
// A flat grey progressive JPEG (libjpeg's own script of 6 scans) whose last scan is
// repeated until the stream holds scans scans (at least 6): libjpeg only warns of the
// repeats and decodes it.
Bytes progressiveJpeg(int width, int height, int scans);
// Uncompressed 8-bit RGBA TIFF with unassociated alpha.
Bytes encodeTiff(int width, int height, const Bytes& rgba);
// Lossless WebP.
Bytes encodeWebpLossless(int width, int height, const Bytes& rgba);

void putLE16(Bytes& bytes, size_t offset, uint32_t value);
void putLE32(Bytes& bytes, size_t offset, uint32_t value);
void putLE64(Bytes& bytes, size_t offset, uint64_t value);
Bytes concat(Bytes a, const Bytes& b);

// PVR v2: header plus data; declaredLength defaults to the data's size.
Bytes pvrV2(int width, int height, uint8_t format, const Bytes& data, int64_t declaredLength = -1);
// PVR v3: header, metadata of metadataLength bytes, then data.
Bytes pvrV3(int width, int height, uint64_t pixelFormat, uint32_t mipmapCount, uint32_t flags, const Bytes& data,
    uint32_t metadataLength = 0);
// DDS with the given four-character code and mipmap count, followed by data.
Bytes dds(int width, int height, const char* fourCC, uint32_t mipmapCount, const Bytes& data);
// KTX with the given internal format; every level of levels gets its 4-byte size.
Bytes ktx(int width, int height, uint32_t internalFormat, const std::vector<Bytes>& levels, uint32_t declaredLevels,
    uint32_t keyValueLength = 0);
// PKM header (padded sizes rounded up to 4) followed by blocks.
Bytes pkm(int width, int height, const Bytes& blocks);
// TGA header of 18 bytes (with an optional identification field) followed by data.
Bytes tga(uint8_t type, int width, int height, uint8_t depth, bool topLeft, const Bytes& data,
    const std::string& id = "");

// zlib-compressed TXZ container, version 0, and a gzip stream of the bytes.
Bytes txz(const Bytes& payload);
Bytes gzip(const Bytes& payload);

// Bytes of a repeated pattern, for filling compressed levels.
Bytes pattern(size_t size, uint8_t seed);

} // namespace imagefiles
