/*
 * Turns a PNG held in memory into tightly packed pixels with 8 bits per channel. decodePng checks
 * the signature and the sides itself, then libpng pulls the bytes through pngRead, with the
 * position kept in a PngSource on decodePng's stack. Failures found by libpng and those raised
 * here with png_error both end in pngError, which writes the message and jumps back to the one
 * cleanup branch. The header must be read before setTransforms, and the layout is checked after
 * it, because the transforms change what the getters report.
 */
#include "engine/platform/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "engine/core/InflateUtils.h"

// libpng reports errors by longjmp. Everything between the setjmp below and the
// library's longjmp is C code or plain callbacks, and this function keeps its own
// resources in plain (volatile) pointers, so no destructor is ever skipped.

namespace engine {

namespace {

struct PngSource {
    const unsigned char* data;
    size_t size;
    // Stays at or below size, so size - offset cannot wrap around.
    size_t offset;
    char* message;
};

void pngRead(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to offset, which could overflow. png_error does
    // not return, so the copy below runs only when enough bytes remain.
    if (length > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng requires that an error handler does not return; the jump makes setjmp in decodePng yield
// 1 and so enter its cleanup branch.
void pngError(png_structp png, png_const_charp text)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, kDecoderMessageLength, "libpng: %.180s", text);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Expects the colour type as it stands after setTransforms. Palettes have become RGB or RGBA by
// then, so one that is still a palette falls to NONE and is refused.
TexturePixelFormat formatOfColourType(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return TexturePixelFormat::I8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return TexturePixelFormat::AI88;
    case PNG_COLOR_TYPE_RGB:
        return TexturePixelFormat::RGB888;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return TexturePixelFormat::RGBA8888;
    default:
        return TexturePixelFormat::NONE;
    }
}

int bytesPerPixel(TexturePixelFormat format)
{
    const TexturePixelFormatInfo* info = findTexturePixelFormatInfo(format);
    return info != nullptr ? info->bpp / 8 : 0;
}

// Must run after png_read_info and before any row is read. A 4-bit palette image with a tRNS
// chunk, for example, comes out as RGBA with 8 bits per channel.
void setTransforms(png_structp png, png_infop info, bool bgra)
{
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    // Scales the samples as well as unpacking them: 2-bit greys 0, 1, 2, 3 become 0, 85, 170, 255.
    // Packing alone would leave them almost black.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    // Keeps the high byte of each sample: 0x12FF becomes 0x12.
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    if (bgra) {
        png_set_bgr(png);
    }
    // The returned pass count is not needed, since png_read_image runs the interlace passes
    // itself.
    png_set_interlace_handling(png);
    // From here on the getters describe the converted rows, which decodePng relies on for its
    // layout check and buffer size.
    png_read_update_info(png, info);
}

// Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would overflow a
// signed int.
uint32_t bigEndian32(const unsigned char* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16)
        | (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

} // namespace

bool decodePng(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message,
    bool bgra)
{
    // The length test must precede png_sig_cmp, which reads 8 bytes.
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0) {
        std::snprintf(message, kDecoderMessageLength, "not a PNG stream");
        return false;
    }
    // The header chunk comes first (libpng refuses any other order): its sides are read
    // before libpng allocates anything for the image.
    static const unsigned char kHeaderChunk[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // 24 bytes cover the signature (8), the chunk's length and type (8) and the two sides (4
    // each). A stream that fails this test goes on to libpng, which has the same limit set below.
    if (length >= 24 && std::memcmp(data + 8, kHeaderChunk, sizeof kHeaderChunk) == 0
        && !sidesFit("PNG", bigEndian32(data + 16), bigEndian32(data + 20), maxDimension, message)) {
        return false;
    }
    PngSource source{data, static_cast<size_t>(length), 0, message};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    if (png == nullptr) {
        std::snprintf(message, kDecoderMessageLength, "libpng: cannot create a reader");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Both pointers change after setjmp, so without volatile their values would be indeterminate
    // after a longjmp. Starting as null lets the cleanup free them at whatever point the error
    // came.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Tested after setjmp because png_error needs a place to jump to.
    if (info == nullptr) {
        png_error(png, "cannot create the image information");
    }
    png_set_user_limits(png, maxDimension, maxDimension);
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    // The filtered rows the stream must inflate to, one filter byte each: more than the
    // whole file could inflate to is refused before the pixels are allocated.
    const uint64_t filtered =
        (static_cast<uint64_t>(png_get_rowbytes(png, info)) + 1) * png_get_image_height(png, info);
    // No transform is set yet, so the row size is that of the file: 100 x 100 pixels of 8-bit RGB
    // need (300 + 1) * 100 = 30100 bytes.
    if (!streamCanFill(filtered, static_cast<uint64_t>(length), InflateUtils::kMaxDeflateRatio)) {
        png_error(png, "the image is larger than its data can inflate to");
    }
    // Only four-channel output is reordered: BGR rows would be taken for RGB888.
    const png_byte colourType = png_get_color_type(png, info);
    // The colour bit is set for palettes too, so a palette with tRNS counts as four-channel, while
    // grey with alpha does not.
    const bool fourChannels = (colourType & PNG_COLOR_MASK_COLOR) != 0
        && ((colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS));
    const bool reorder = bgra && fourChannels;
    setTransforms(png, info, reorder);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    TexturePixelFormat format = formatOfColourType(png_get_color_type(png, info));
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The buffer and the row pointers below assume rows without padding in a known format; any
    // other layout must stop here.
    if (format == TexturePixelFormat::NONE || rowBytes != static_cast<size_t>(width) * bytesPerPixel(format)
        || (reorder && format != TexturePixelFormat::RGBA8888)) {
        png_error(png, "unexpected pixel layout after expansion");
    }
    const size_t dataLength = rowBytes * height;
    pixels = static_cast<unsigned char*>(std::malloc(dataLength));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (pixels == nullptr || rows == nullptr) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels + y * rowBytes;
    }
    // Interlaced images revisit rows in several passes, hence the table of pointers to every row.
    png_read_image(png, rows);
    // An error in the chunks after the pixels still discards the image, as the buffer has not been
    // handed over yet.
    png_read_end(png, nullptr);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    // Ownership moves once libpng is finished, so no later jump can free the pixels that out now
    // holds.
    out.data.reset(pixels);
    out.length = static_cast<int64_t>(dataLength);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // Reordering does not change libpng's colour type, so the BGRA name has to be given here.
    out.format = reorder ? TexturePixelFormat::BGRA8888 : format;
    out.premultiplied = false;
    return true;
}

} // namespace engine
