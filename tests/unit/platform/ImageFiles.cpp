/*
 * Turns pixels or ready-made payloads into complete image files held in memory, so that a test
 * knows exactly what a decoder should find. PNG, JPEG, TIFF and WebP go through their libraries'
 * encoders, while the container formats get a header written at fixed offsets, with the payload
 * joined on by concat. Several builders take a declared size or level count apart from the real
 * data, which lets a test make a header that disagrees with its contents. Sample buffers must be
 * as large as the dimensions say, because rows are read from them by pointer. The one state kept
 * between calls is the counter in encodeTiff.
 */
#include "tests/unit/platform/ImageFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include "tests/support/PackedBytes.h"

namespace imagefiles {

namespace {

// libpng hands over the file in pieces, in file order, so appending is enough. The io pointer is
// the Bytes that encodePng registered.
void pngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered outside the vector. An empty function is still needed, since with a null one
// libpng would fall back to its own flush, which expects a FILE.
void pngFlush(png_structp) {}

int samplesPerPixel(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey stores one sample per pixel and so does a palette image, whose sample is the index.
    default:
        return 1;
    }
}

} // namespace

// Test encoders run on well-formed input; a libpng error aborts the test program.
Bytes encodePng(const PngRecipe& recipe)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colourType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Three bytes make one entry, so a palette of 6 bytes gives 2 colours. IHDR has to be set
    // before this, and both colour chunks before png_write_info writes them out.
    if (!recipe.palette.empty()) {
        std::vector<png_color> palette(recipe.palette.size() / 3);
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] = png_color{recipe.palette[3 * i], recipe.palette[3 * i + 1], recipe.palette[3 * i + 2]};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!recipe.trns.empty()) {
        png_set_tRNS(png, info, recipe.trns.data(), static_cast<int>(recipe.trns.size()), nullptr);
    }
    // Grey 0 is a valid transparent value, so a negative number stands for no transparency.
    if (recipe.greyTransparent >= 0) {
        png_color_16 colour{};
        colour.gray = static_cast<png_uint_16>(recipe.greyTransparent);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Rows are packed and rounded up to whole bytes: 3 one-bit grey pixels take (3 + 7) / 8 = 1
    // byte, 2 sixteen-bit ones (32 + 7) / 8 = 4.
    const size_t rowBytes =
        (static_cast<size_t>(recipe.width) * samplesPerPixel(recipe.colourType) * recipe.bitDepth + 7) / 8;
    for (int y = 0; y < recipe.height; ++y) {
        png_write_row(png, recipe.samples.data() + y * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Relies on the recipe's default depth of 8, so rgba must hold width * height * 4 bytes.
Bytes rgbaPng(int width, int height, const Bytes& rgba)
{
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    recipe.samples = rgba;
    return encodePng(recipe);
}

namespace {

// A JPEG of width x height samples (rows of width * components bytes; a single row stands
// for every row), baseline at full quality or progressive.
Bytes compressJpeg(int width, int height, int components, const Bytes& samples, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one with malloc and may replace it as it grows;
    // pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Chooses the file's colour space from in_color_space, so that must be set first; progression
    // and quality then adjust these defaults and have to come later.
    jpeg_set_defaults(&info);
    if (progressive) {
        jpeg_simple_progression(&info);
    } else {
        jpeg_set_quality(&info, 100, TRUE);
    }
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * components;
    // For a picture one row high both readings give the same offset, 0.
    const bool oneRow = samples.size() == rowBytes;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) + (oneRow ? 0 : info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace

Bytes encodeJpeg(int width, int height, int components, const Bytes& samples)
{
    return compressJpeg(width, height, components, samples, false);
}

// Makes a short progressive file, cuts out its last scan and appends copies of it before a new end
// marker.
Bytes progressiveJpeg(int width, int height, int scans)
{
    const Bytes file = compressJpeg(width, height, 1, Bytes(static_cast<size_t>(width), 128), true);
    // The last scan runs from its own tables (FF C4, after the scan before it) to the end
    // marker; entropy-coded data holds no FF C4 or FF DA.
    std::vector<size_t> starts;
    // Starts behind the two-byte start marker and notes where each scan header (FF DA) begins.
    for (size_t at = 2; at + 1 < file.size(); ++at) {
        if (file[at] == 0xFF && file[at + 1] == 0xDA) {
            starts.push_back(at);
        }
    }
    const size_t last = starts.back();
    // Takes the first Huffman table marker between the last two scan headers, so a copied scan
    // brings its tables along. If there is none, the copy starts at the scan header itself.
    size_t tables = last;
    for (size_t at = starts[starts.size() - 2]; at < last; ++at) {
        if (file[at] == 0xFF && file[at + 1] == 0xC4) {
            tables = std::min(tables, at);
        }
    }
    // The last two bytes are the end marker FF D9. It is left off here and from out, because a
    // decoder would stop at it and never see the repeats.
    const Bytes scan(file.begin() + static_cast<std::ptrdiff_t>(tables), file.end() - 2);
    Bytes out(file.begin(), file.end() - 2);
    // The encoder's own 6 scans are already in out, so scans = 65 adds 59 copies and scans = 6
    // adds none.
    for (int n = 6; n < scans; ++n) {
        out.insert(out.end(), scan.begin(), scan.end());
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Bytes encodeTiff(int width, int height, const Bytes& rgba)
{
    // Tests run as parallel processes: a name per process and call keeps them apart.
    static int calls = 0;
    const std::string path =
        ::testing::TempDir() + "image_test_" + std::to_string(getpid()) + "_" + std::to_string(++calls) + ".tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Says that row 0, written first below, is the top of the picture.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // This tag takes a count and an array. It marks the fourth sample as straight alpha, so a
    // decoder wanting premultiplied colour has to multiply it itself.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    for (int y = 0; y < height; ++y) {
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(rgba.data()) + y * width * 4, y, 0);
    }
    // Closing writes the remaining pixels and the directory, so the file can be read back only
    // after this.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return out;
}

Bytes encodeWebpLossless(int width, int height, const Bytes& rgba)
{
    uint8_t* output = nullptr;
    // The stride is in bytes. The library's default lossless settings may change the colour of
    // fully transparent pixels, so only their alpha is sure to survive. The output belongs to
    // libwebp until WebPFree.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// Overwrites in place and does not grow the vector: offset + 1 must lie inside it. Bits above the
// low 16 are dropped.
void putLE16(Bytes& bytes, size_t offset, uint32_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void putLE32(Bytes& bytes, size_t offset, uint32_t value)
{
    putLE16(bytes, offset, value & 0xFFFF);
    putLE16(bytes, offset + 2, value >> 16);
}

void putLE64(Bytes& bytes, size_t offset, uint64_t value)
{
    putLE32(bytes, offset, static_cast<uint32_t>(value));
    putLE32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

// The first argument is a copy, so the caller's vector stays as it was and calls can be nested.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes pvrV2(int width, int height, uint8_t format, const Bytes& data, int64_t declaredLength)
{
    Bytes header(52, 0);
    putLE32(header, 0, 52);
    putLE32(header, 4, height);
    putLE32(header, 8, width);
    putLE32(header, 16, format);
    // A negative declaredLength means the true size; other values go into the header unchecked, so
    // it can promise more or less than data holds.
    putLE32(header, 20,
        declaredLength < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declaredLength));
    std::memcpy(header.data() + 44, "PVR!", 4);
    putLE32(header, 48, 1);
    return concat(header, data);
}

Bytes pvrV3(int width, int height, uint64_t pixelFormat, uint32_t mipmapCount, uint32_t flags, const Bytes& data,
    uint32_t metadataLength)
{
    Bytes header(52, 0);
    header[0] = 'P';
    header[1] = 'V';
    header[2] = 'R';
    header[3] = 3;
    putLE32(header, 4, flags);
    putLE64(header, 8, pixelFormat);
    putLE32(header, 24, height);
    putLE32(header, 28, width);
    putLE32(header, 32, 1);
    putLE32(header, 36, 1);
    putLE32(header, 40, 1);
    putLE32(header, 44, mipmapCount);
    putLE32(header, 48, metadataLength);
    // The metadata is filled with 0xEE, so a reader that fails to skip it gets bytes that differ
    // from the expected pixels.
    return concat(concat(header, Bytes(metadataLength, 0xEE)), data);
}

Bytes dds(int width, int height, const char* fourCC, uint32_t mipmapCount, const Bytes& data)
{
    Bytes header(128, 0);
    std::memcpy(header.data(), "DDS ", 4);
    putLE32(header, 4, 124);
    putLE32(header, 12, height);
    putLE32(header, 16, width);
    putLE32(header, 28, mipmapCount);
    putLE32(header, 76, 32);
    // Copies exactly four characters without a terminator, so fourCC must have at least four.
    std::memcpy(header.data() + 84, fourCC, 4);
    return concat(header, data);
}

Bytes ktx(int width, int height, uint32_t internalFormat, const std::vector<Bytes>& levels, uint32_t declaredLevels,
    uint32_t keyValueLength)
{
    static const uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes out(64, 0);
    std::memcpy(out.data(), kIdentifier, 12);
    putLE32(out, 12, 0x04030201);
    putLE32(out, 28, internalFormat);
    putLE32(out, 36, width);
    putLE32(out, 40, height);
    // Comes from the caller, not from levels.size(), so the two can differ.
    putLE32(out, 56, declaredLevels);
    putLE32(out, 60, keyValueLength);
    out = concat(out, Bytes(keyValueLength, 0x55));
    for (const Bytes& level : levels) {
        Bytes size(4, 0);
        putLE32(size, 0, static_cast<uint32_t>(level.size()));
        out = concat(concat(out, size), level);
    }
    return out;
}

Bytes pkm(int width, int height, const Bytes& blocks)
{
    Bytes header = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    // Rounds up to a multiple of 4: 5 becomes 8, 4 stays 4. The sizes below go high byte first,
    // unlike the little-endian headers above.
    const int paddedWidth = (width + 3) & ~3;
    const int paddedHeight = (height + 3) & ~3;
    for (int value : {paddedWidth, paddedHeight, width, height}) {
        header.push_back(static_cast<uint8_t>(value >> 8));
        header.push_back(static_cast<uint8_t>(value));
    }
    return concat(header, blocks);
}

Bytes tga(uint8_t type, int width, int height, uint8_t depth, bool topLeft, const Bytes& data, const std::string& id)
{
    Bytes header(18, 0);
    // The length has one byte, so an id may have at most 255 characters.
    header[0] = static_cast<uint8_t>(id.size());
    header[2] = type;
    putLE16(header, 12, static_cast<uint32_t>(width));
    putLE16(header, 14, static_cast<uint32_t>(height));
    header[16] = depth;
    // Bit 0x20 of the descriptor says the first row is the top one; without it rows run from the
    // bottom up.
    header[17] = topLeft ? 0x20 : 0;
    return concat(concat(header, Bytes(id.begin(), id.end())), data);
}

Bytes txz(const Bytes& payload)
{
    // Holds the buffer's capacity going in and the compressed length coming out, hence the resize.
    uLongf size = compressBound(payload.size());
    Bytes compressed(size);
    compress(compressed.data(), &size, payload.data(), payload.size());
    compressed.resize(size);
    Bytes header = {'T', 'X', 'Z', '!', 0, 0, 0, 0, 0, 0, 0, 0};
    // Appends the unpacked length, high byte first, which brings the header to 16 bytes: 100
    // becomes 00 00 00 64.
    for (int shift = 24; shift >= 0; shift -= 8) {
        header.push_back(static_cast<uint8_t>(payload.size() >> shift));
    }
    return concat(header, compressed);
}

Bytes gzip(const Bytes& payload)
{
    return testsupport::deflated(payload, testsupport::GZIP_STREAM);
}

Bytes pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    // The same seed always gives the same bytes, as unsigned arithmetic wraps in a defined way.
    // Each byte comes from bits 16 to 23 because the lowest bits of such a generator repeat after
    // very few steps.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return out;
}

} // namespace imagefiles
